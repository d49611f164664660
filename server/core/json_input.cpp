// Strict request-body reading on nlohmann::json without exceptions escaping.
#include "server/core/json_input.h"

#include <charconv>
#include <limits>

#include "content/utf8.h"

namespace bp::server {

// Reads untrusted JSON bodies and query values into exact types, reporting problems as values
// instead of exceptions. A body goes through parseObjectBody first, and a FieldReader over the
// resulting object then fetches the required fields. FieldReader keeps a reference to that object,
// so the parsed body must outlive it.
Result<nlohmann::json> parseObjectBody(std::string_view body) {
    // The parser rejects invalid UTF-8 and unpaired surrogate escapes inside strings.
    auto parsed = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) return invalidRequest("body: not valid JSON");
    if (!parsed.is_object()) return invalidRequest("body: must be a JSON object");
    return parsed;
}

bool fieldHoldsMalformedUtf8(std::string_view body, const char* field) {
    const auto valueWith = [&](std::string_view replacement) -> std::optional<nlohmann::json> {
        auto parsed = nlohmann::json::parse(content::withMalformedUtf8Replaced(body, replacement), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains(field) || !parsed[field].is_string())
            return std::nullopt;
        return parsed[field];
    };
    const auto replaced = valueWith("\uFFFD");
    const auto otherwise = valueWith("?");
    return replaced && otherwise && *replaced != *otherwise;
}

std::optional<std::int32_t> asInt32(const nlohmann::json& value) {
    // The parser stores non-negative literals as unsigned and negative ones as signed.
    // is_number_integer is true for both, so the unsigned case goes first, where a huge value
    // cannot turn negative. Floats such as 5.0 match neither.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

// Null means the key is absent. A field holding JSON null is found, so the readers report it as a
// wrong type, not as missing.
const nlohmann::json* FieldReader::find(const char* field) const {
    const auto it = object_.find(field);
    return it == object_.end() ? nullptr : &*it;
}

api::Error FieldReader::missing(const char* field) const { return invalidRequest(prefix_ + field + ": required"); }

api::Error FieldReader::wrongType(const char* field, const char* expected) const {
    return invalidRequest(prefix_ + field + ": must be " + expected);
}

Result<std::string> FieldReader::string(const char* field) const {
    const auto* value = find(field);
    if (!value) return missing(field);
    if (!value->is_string()) return wrongType(field, "a string");
    return value->get<std::string>();
}

Result<bool> FieldReader::boolean(const char* field) const {
    const auto* value = find(field);
    if (!value) return missing(field);
    if (!value->is_boolean()) return wrongType(field, "true or false");
    return value->get<bool>();
}

Result<std::int32_t> FieldReader::int32(const char* field) const {
    const auto* value = find(field);
    if (!value) return missing(field);
    const auto number = asInt32(*value);
    if (!number) return wrongType(field, "an integer from -2147483648 to 2147483647");
    return *number;
}

// Lends a pointer into the object without copying the array; it is valid only while that object
// lives unchanged.
Result<const nlohmann::json*> FieldReader::array(const char* field) const {
    const auto* value = find(field);
    if (!value) return missing(field);
    if (!value->is_array()) return wrongType(field, "an array");
    return value;
}

std::optional<std::int32_t> parseQueryInt32(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the end check;
    // an out-of-range number is caught by the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace bp::server
