// The character classes the display-name rules need, and the rules (the text is decoded by
// content/utf8.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bp::server {

bool isUnicodeWhiteSpace(char32_t c);  // the Unicode White_Space property
bool isControlCharacter(char32_t c);   // general category Cc
bool isBidiOverride(char32_t c);       // embeddings, overrides and isolates
// Default_Ignorable_Code_Point, and the blank letters and symbols that render as nothing
// (Hangul fillers, the blank Braille pattern).
bool drawsNothing(char32_t c);

constexpr std::size_t kDisplayNameMaxCodePoints = 25;

// The text with every byte that starts no well-formed UTF-8 sequence replaced by `replacement`.
std::string withMalformedUtf8Replaced(std::string_view text, std::string_view replacement);

// Why a display name is refused, or nullopt when it is acceptable.
std::optional<std::string> displayNameProblem(std::string_view name);

}  // namespace bp::server
