#include "platform/web/browser_value_table.h"

#include <emscripten.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"

namespace bp::web {
namespace {

using store::StoredValue;
using Kind = store::StoredValue::Kind;

// The page's own service keeps the names the first builds wrote; another one's carry its address.
std::string itemPrefix(std::string_view saveSpace, std::string_view part) {
    std::string prefix = "bobblepip.";
    if (!saveSpace.empty()) prefix += "[" + std::string(saveSpace) + "].";
    return prefix + std::string(part) + ".";
}

// Storage that is switched off throws on every use: that reads as absent and writes as refused.
EM_JS(char*, bp_storage_get, (const char* key), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        // Null means there is no such item, so an item holding empty text still gives a pointer,
        // to an empty string. The text is allocated on the program's heap and the caller must free
        // it.
        return value === null ? 0 : allocateUTF8(value);
    } catch (error) {
        return 0;
    }
});

EM_JS(int, bp_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (error) {
        console.warn("bobblepip: the browser refused to save", error);
        return 0;
    }
});

std::optional<std::string> readItem(const std::string& item) {
    char* text = bp_storage_get(item.c_str());
    if (!text) return std::nullopt;
    std::string value(text);
    std::free(text);
    return value;
}

// Item text passes through C strings and UTF-8 conversion, where a zero byte would cut it short
// and invalid UTF-8 would be altered. Two digits per byte carry any content: 0x4A becomes "4a".
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        // Both characters must be digits: for "4g" the parse stops after the "4", `end` falls
        // short and the whole text is refused rather than partly decoded.
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2) return std::nullopt;
        out += static_cast<char>(value);
    }
    return out;
}

}  // namespace

BrowserValueTable::BrowserValueTable(std::string_view saveSpace, std::function<void()> onRefused)
    : savePrefix_(itemPrefix(saveSpace, "save")),
      preferencePrefix_(itemPrefix(saveSpace, "pref")),
      onRefused_(std::move(onRefused)) {}

// decode splits at the first bar, so `type` must not contain one.
std::string BrowserValueTable::encode(std::string_view type, const StoredValue& value) {
    std::string item(type);
    switch (value.kind) {
        case Kind::Integer: return item + "|i|" + std::to_string(value.integer);
        case Kind::Real: {
            char digits[32];
            // Seventeen significant digits let a finite double read back as exactly the same
            // number.
            std::snprintf(digits, sizeof digits, "%.17g", value.real);
            return item + "|r|" + digits;
        }
        case Kind::Text: return item + "|t|" + hex(value.bytes);
        case Kind::Bytes: return item + "|b|" + hex(value.bytes);
        case Kind::Null: return item + "|n|";
    }
    return item + "|n|";
}

// A damaged item reads as a value of no kind: the store's checks then give the fallback.
std::optional<store::StoredRecord> BrowserValueTable::decode(std::string_view item) {
    // In "int|i|42" the first bar is at 3, the kind letter at 4, the second bar at 5 and the
    // payload starts at 6. The size check keeps these reads in range and still lets an empty
    // payload through.
    const std::size_t first = item.find('|');
    if (first == std::string_view::npos || item.size() < first + 3 || item[first + 2] != '|') return std::nullopt;
    store::StoredRecord record{std::string(item.substr(0, first)), {}};
    const char kind = item[first + 1];
    const std::string_view payload = item.substr(first + 3);
    if (kind == 'i') {
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(payload.data(), payload.data() + payload.size(), number);
        // The number must use up the whole payload, so "12x", an empty payload or a value beyond
        // 64 bits leaves the record without a value.
        if (error == std::errc() && end == payload.data() + payload.size()) record.value = StoredValue::ofInteger(number);
    } else if (kind == 'r') {
        char* end = nullptr;
        const std::string digits(payload);
        const double number = std::strtod(digits.c_str(), &end);
        if (!digits.empty() && end == digits.c_str() + digits.size()) record.value = StoredValue::ofReal(number);
    } else if (kind == 't' || kind == 'b') {
        if (auto bytes = unhex(payload))
            record.value = kind == 't' ? StoredValue::ofText(*bytes) : StoredValue::ofBytes(*bytes);
    }
    return record;
}

bool BrowserValueTable::has(std::string_view key) {
    return readItem(savePrefix_ + std::string(key)).has_value();
}

std::optional<store::StoredRecord> BrowserValueTable::find(std::string_view key) {
    const auto item = readItem(savePrefix_ + std::string(key));
    if (!item) return std::nullopt;
    auto record = decode(*item);
    if (!record) Log::warning("save store: \"" + std::string(key) + "\" holds an unreadable item; using the default");
    return record;
}

bool BrowserValueTable::put(std::string_view key, std::string_view type, const StoredValue& value) {
    if (write(savePrefix_ + std::string(key), encode(type, value))) return true;
    Log::error("save store: the browser refused to save " + store::quotedKey(key));
    return false;
}

std::optional<std::string> BrowserValueTable::preference(std::string_view key) {
    const auto item = readItem(preferencePrefix_ + std::string(key));
    if (!item) return std::nullopt;
    return unhex(*item);
}

bool BrowserValueTable::setPreference(std::string_view key, std::string_view value) {
    if (write(preferencePrefix_ + std::string(key), hex(value))) return true;
    Log::error("save store: the browser refused to save preference " + store::quotedKey(key));
    return false;
}

bool BrowserValueTable::write(const std::string& item, const std::string& value) {
    if (bp_storage_set(item.c_str(), value.c_str())) return true;
    if (onRefused_) onRefused_();
    return false;
}

std::unique_ptr<SaveStore> openBrowserSaveStore(std::string_view saveSpace, std::function<void()> onRefused) {
    return std::make_unique<SaveStore>(std::make_unique<BrowserValueTable>(saveSpace, std::move(onRefused)));
}

}  // namespace bp::web
