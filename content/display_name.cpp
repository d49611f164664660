// The display-name rule, on the content library's strict UTF-8 decoding.
#include "content/display_name.h"

#include <algorithm>

#include "content/utf8.h"

namespace bp::content {

bool isUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isControlCharacter(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool isBidiOverride(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool drawsNothing(char32_t c) {
    // Ranges from the Unicode Character Database (DerivedCoreProperties.txt), plus U+2800.
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
        {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

std::optional<DisplayNameProblem> displayNameProblem(std::string_view name) {
    const auto decoded = decodeUtf8(name);
    if (!decoded) return DisplayNameProblem::InvalidUtf8;
    if (decoded->size() > kDisplayNameMaxCodePoints) return DisplayNameProblem::TooLong;
    if (std::any_of(decoded->begin(), decoded->end(), isControlCharacter)) return DisplayNameProblem::ControlCharacter;
    if (std::any_of(decoded->begin(), decoded->end(), isBidiOverride)) return DisplayNameProblem::BidiOverride;
    if (std::all_of(decoded->begin(), decoded->end(), [](char32_t c) { return isUnicodeWhiteSpace(c) || drawsNothing(c); }))
        return DisplayNameProblem::Blank;
    return std::nullopt;
}

std::string_view describe(DisplayNameProblem problem) {
    switch (problem) {
        case DisplayNameProblem::InvalidUtf8: return "display_name: not valid UTF-8";
        case DisplayNameProblem::TooLong: return "display_name: longer than 25 characters";
        case DisplayNameProblem::ControlCharacter: return "display_name: contains a control character";
        case DisplayNameProblem::BidiOverride: return "display_name: contains a bidirectional override";
        case DisplayNameProblem::Blank:
            return "display_name: empty after removing white space and characters that draw nothing";
    }
    return "display_name: not allowed";
}

}  // namespace bp::content
