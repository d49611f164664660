// UTF-8 decoding per RFC 3629 and the display-name rules of the service.
#include "server/core/utf8.h"

#include <algorithm>

namespace bp::server {

std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        out.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Decides whether a display name is acceptable. displayNameProblem decodes the bytes into code
// points once, then applies length, control, bidirectional and blankness tests in that order, and
// the first that fails supplies the reason. The classifiers keep no state and judge one code point
// at a time. Their sets overlap, so the order of the tests decides which reason a name gets.
bool isUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Tab and line feed count as white space too, but a name holding one is refused here, even between
// visible letters.
bool isControlCharacter(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// U+200E and U+200F are outside these ranges; drawsNothing covers them, so they pass beside a
// visible character.
bool isBidiOverride(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Both ends of a range are included, so a single code point is written twice.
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

std::optional<std::string> displayNameProblem(std::string_view name) {
    const auto decoded = decodeUtf8(name);
    if (!decoded) return "display_name: not valid UTF-8";
    if (decoded->size() > kDisplayNameMaxCodePoints) return "display_name: longer than 25 characters";
    if (std::any_of(decoded->begin(), decoded->end(), isControlCharacter))
        return "display_name: contains a control character";
    if (std::any_of(decoded->begin(), decoded->end(), isBidiOverride))
        return "display_name: contains a bidirectional override";
    if (std::all_of(decoded->begin(), decoded->end(), [](char32_t c) { return isUnicodeWhiteSpace(c) || drawsNothing(c); }))
        return "display_name: empty after removing white space and characters that draw nothing";
    return std::nullopt;
}

}  // namespace bp::server
