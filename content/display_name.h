// The display-name rule of the online service's API, which the service enforces and the game
// applies before it sends a name, and the character classes it rests on.
#pragma once

#include <optional>
#include <string_view>

namespace bp::content {

bool isUnicodeWhiteSpace(char32_t c);  // the Unicode White_Space property
bool isControlCharacter(char32_t c);   // general category Cc
bool isBidiOverride(char32_t c);       // embeddings, overrides and isolates
// Default_Ignorable_Code_Point, and the blank letters and symbols that render as nothing
// (Hangul fillers, the blank Braille pattern).
bool drawsNothing(char32_t c);

constexpr std::size_t kDisplayNameMaxCodePoints = 25;

enum class DisplayNameProblem {
    InvalidUtf8,
    TooLong,
    ControlCharacter,
    BidiOverride,
    Blank,  // nothing left after removing white space and characters that draw nothing
};

// Why a display name is refused, or nullopt when it is acceptable.
std::optional<DisplayNameProblem> displayNameProblem(std::string_view name);
// The problem as the service names it in its refusal's details.
std::string_view describe(DisplayNameProblem problem);

}  // namespace bp::content
