// Strict reading of request bodies: a JSON object, fields of exact types, int32 only from
// integer literals in range. Every problem names its field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/core/api_error.h"

namespace bp::server {

// The body as a JSON object; malformed JSON, invalid UTF-8 or another top-level type is an error.
Result<nlohmann::json> parseObjectBody(std::string_view body);

// Whether the string `field` of a body that the parser refused holds bytes that are not UTF-8:
// the body parses once they are replaced, and the field's value depends on the replacement.
bool fieldHoldsMalformedUtf8(std::string_view body, const char* field);

// Strict int32: `5.0`, `1e9`, `"5"`, `true` and out-of-range integers are refused.
std::optional<std::int32_t> asInt32(const nlohmann::json& value);

// Reads required fields of one object; `field` is the name used in error details.
class FieldReader {
public:
    FieldReader(const nlohmann::json& object, std::string prefix = "") : object_(object), prefix_(std::move(prefix)) {}

    Result<std::string> string(const char* field) const;
    Result<bool> boolean(const char* field) const;
    Result<std::int32_t> int32(const char* field) const;
    Result<const nlohmann::json*> array(const char* field) const;

private:
    const nlohmann::json* find(const char* field) const;
    api::Error missing(const char* field) const;
    api::Error wrongType(const char* field, const char* expected) const;

    const nlohmann::json& object_;
    std::string prefix_;
};

// Strict decimal integer for query parameters: digits only, optional leading '-', in int32 range.
std::optional<std::int32_t> parseQueryInt32(std::string_view text);

}  // namespace bp::server
