#include "content/utf8.h"

namespace bp::content {

std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string codePoints;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
        // The mask keeps the lead byte's payload bits, 0x7F >> 3 = 0x0F for three bytes, so E3 81
        // 82 grows from 0x3 to 0xC1 to 0x3042.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused here.
        if (codePoint < kSmallestOfLength[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        codePoints += codePoint;
        at += static_cast<std::size_t>(length);
    }
    return codePoints;
}

std::string withMalformedUtf8Replaced(std::string_view text, std::string_view replacement) {
    constexpr std::size_t kLongestSequence = 4;
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // A well-formed sequence is the shortest prefix that decodes: shorter ones are incomplete.
        std::size_t length = 1;
        while (length <= kLongestSequence && at + length <= text.size() && !decodeUtf8(text.substr(at, length)))
            ++length;
        if (length <= kLongestSequence && at + length <= text.size()) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            out.append(replacement);
            ++at;
        }
    }
    return out;
}

}  // namespace bp::content
