// The typed layer of the save store: type tags, encodings and the checks that turn a foreign
// or malformed stored value into the caller's fallback.
#include "platform/store/save_store.h"

#include "platform/core/log.h"
#include "platform/store/value_table.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace bp {
namespace {

using store::StoredValue;
using Kind = store::StoredValue::Kind;

// The tags as written in the store; readable with the sqlite3 shell.
constexpr std::string_view kInt = "int", kFloat = "float", kBool = "bool", kString = "string", kTime = "time",
                           kBoolArray = "bool[]";

// `decode` maps the stored value to the caller's, or to nullopt when it is malformed.
template <class Decode>
std::invoke_result_t<Decode, const StoredValue&> load(store::ValueTable& table, std::string_view key,
                                                      std::string_view type, Decode decode) {
    const auto record = table.find(key);
    if (!record) return std::nullopt;
    if (record->type != type) {
        Log::warning("save store: " + store::quotedKey(key) + " holds a value of type " + record->type + ", expected " +
                     std::string(type) + "; using the default");
        return std::nullopt;
    }
    auto value = decode(record->value);
    if (!value)
        Log::warning("save store: " + store::quotedKey(key) + " holds a malformed value of type " + std::string(type) +
                     "; using the default");
    return value;
}

// Shared by the int, bool and time decoders, which then apply their own range rules to the 64-bit
// number.
std::optional<std::int64_t> integerOf(const StoredValue& value) {
    if (value.kind != Kind::Integer) return std::nullopt;
    return value.integer;
}

std::optional<std::int32_t> decodeInt(const StoredValue& stored) {
    const auto value = integerOf(stored);
    // The range is checked on the 64-bit number, before it is narrowed. A stored 2147483648 is one
    // above the int32 maximum and counts as malformed, where the bare cast would give -2147483648.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// SQLite turns a bound NaN into NULL, so NaN arrives here as a non-float.
std::optional<float> decodeFloat(const StoredValue& stored) {
    if (stored.kind != Kind::Real) return std::nullopt;
    // The limit must be tested before the cast, because converting a finite double beyond float's
    // range is undefined behaviour. A stored 1e39 is therefore refused, while a value written by
    // saveFloat comes back exactly, as every float fits in a double.
    if (!std::isfinite(stored.real) || std::fabs(stored.real) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(stored.real);
}

std::optional<bool> decodeBool(const StoredValue& stored) {
    const auto value = integerOf(stored);
    // Just 0 and 1, the two numbers saveBool writes, are accepted; a stored 2 is malformed rather
    // than true.
    if (!value || (*value != 0 && *value != 1)) return std::nullopt;
    return *value == 1;
}

// Strings must arrive as bytes, the kind saveString writes. A value put under the "string" tag as
// SQL text is treated as malformed, even if its characters are the same.
std::optional<std::string> decodeString(const StoredValue& stored) {
    if (stored.kind != Kind::Bytes) return std::nullopt;
    return stored.bytes;
}

// The integer is taken as milliseconds since the clock's epoch, with no range check of its own; a
// negative count is a moment before the epoch.
std::optional<UtcTime> decodeTime(const StoredValue& stored) {
    const auto millis = integerOf(stored);
    if (!millis) return std::nullopt;
    return UtcTime(std::chrono::milliseconds(*millis));
}

// Bool arrays are a text of '0' and '1', one character per element.
std::string encodeBoolArray(const std::vector<bool>& flags) {
    std::string text;
    text.reserve(flags.size());
    for (bool flag : flags) text += flag ? '1' : '0';
    return text;
}

std::optional<std::vector<bool>> decodeBoolArray(const StoredValue& stored) {
    if (stored.kind != Kind::Text) return std::nullopt;
    std::vector<bool> flags;
    flags.reserve(stored.bytes.size());
    for (char c : stored.bytes) {
        // One foreign character rejects the whole array, so a caller does not get a shortened or
        // shifted one: "10x1" gives nullopt, not three flags.
        if (c != '0' && c != '1') return std::nullopt;
        flags.push_back(c == '1');
    }
    return flags;
}

}  // namespace

// A failed read also ends up as "", because the table reports it as nullopt just like an absent
// key. Callers cannot tell these two cases, or a stored empty string, apart.
std::string PreferenceStore::get(std::string_view key) const { return table_.preference(key).value_or(std::string()); }

bool PreferenceStore::set(std::string_view key, std::string_view value) { return table_.setPreference(key, value); }

// The table must not be null, as it is dereferenced here. preferences_ keeps a reference into
// *table_, so table_ has to stay declared before it in the class.
SaveStore::SaveStore(std::unique_ptr<store::ValueTable> table) : table_(std::move(table)), preferences_(*table_) {}

// Defined here because the header just forward-declares ValueTable, and destroying the unique_ptr
// needs the complete type.
SaveStore::~SaveStore() = default;

// Looks at the key alone, not at the type or value, so a load can still give the fallback for a
// key that exists.
bool SaveStore::exists(std::string_view key) const { return table_->has(key); }

bool SaveStore::saveInt(std::string_view key, std::int32_t value) {
    return table_->put(key, kInt, StoredValue::ofInteger(value));
}

std::optional<std::int32_t> SaveStore::loadInt(std::string_view key) const { return load(*table_, key, kInt, decodeInt); }

std::int32_t SaveStore::loadInt(std::string_view key, std::int32_t fallback) const {
    return loadInt(key).value_or(fallback);
}

bool SaveStore::saveFloat(std::string_view key, float value) {
    // NaN is replaced by an empty value up front, so the save goes through and a later load gives
    // the fallback. Infinity is passed on as a real and is turned down by decodeFloat when loaded.
    return table_->put(key, kFloat, std::isnan(value) ? StoredValue{} : StoredValue::ofReal(value));
}

float SaveStore::loadFloat(std::string_view key, float fallback) const {
    return load(*table_, key, kFloat, decodeFloat).value_or(fallback);
}

bool SaveStore::saveBool(std::string_view key, bool value) {
    return table_->put(key, kBool, StoredValue::ofInteger(value ? 1 : 0));
}

bool SaveStore::loadBool(std::string_view key, bool fallback) const {
    return load(*table_, key, kBool, decodeBool).value_or(fallback);
}

bool SaveStore::saveString(std::string_view key, std::string_view value) {
    return table_->put(key, kString, StoredValue::ofBytes(value));
}

std::string SaveStore::loadString(std::string_view key, std::string_view fallback) const {
    // The fallback applies to an absent, mistyped or malformed value; a stored empty string is a
    // valid value and is returned as such.
    return load(*table_, key, kString, decodeString).value_or(std::string(fallback));
}

bool SaveStore::saveTime(std::string_view key, UtcTime value) {
    return table_->put(key, kTime, StoredValue::ofInteger(value.time_since_epoch().count()));
}

std::optional<UtcTime> SaveStore::loadTime(std::string_view key) const { return load(*table_, key, kTime, decodeTime); }

UtcTime SaveStore::loadTime(std::string_view key, UtcTime fallback) const { return loadTime(key).value_or(fallback); }

bool SaveStore::saveBoolArray(std::string_view key, const std::vector<bool>& value) {
    return table_->put(key, kBoolArray, StoredValue::ofText(encodeBoolArray(value)));
}

std::optional<std::vector<bool>> SaveStore::loadBoolArray(std::string_view key) const {
    return load(*table_, key, kBoolArray, decodeBoolArray);
}

}  // namespace bp
