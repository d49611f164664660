// Percent-decoding of URL paths and queries, with one rule for every caller: a '%' not followed
// by two hex digits makes the whole text invalid rather than passing through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bp::server {

// The text decoded, or nullopt on a bad escape. plusIsSpace decodes '+' as a space (queries).
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace = false);

}  // namespace bp::server
