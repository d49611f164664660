// Checks and decodes UTF-8 text, the encoding every content table is saved in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bp::content {

// Code points of UTF-8 text; nullopt for malformed, overlong or surrogate sequences.
std::optional<std::u32string> decodeUtf8(std::string_view text);

// The text with every byte that starts no well-formed UTF-8 sequence replaced by `replacement`.
std::string withMalformedUtf8Replaced(std::string_view text, std::string_view replacement);

}  // namespace bp::content
