#include "platform/ui/rich_text.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace bp::ui {
namespace {

// Reads "<size=N>" at the start of `rest`; returns the tag length or 0.
std::size_t openSizeTag(std::string_view rest, float& size) {
    constexpr std::string_view prefix = "<size=";
    if (!rest.starts_with(prefix)) return 0;
    const std::size_t close = rest.find('>');
    if (close == std::string_view::npos) return 0;
    const std::string_view number = rest.substr(prefix.size(), close - prefix.size());
    // strtof, not from_chars: the web build's C++ library parses no floating point with it.
    const std::string digits(number);
    char* end = nullptr;
    const float value = std::strtof(digits.c_str(), &end);
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())) ||
        end != digits.c_str() + digits.size() || !(value > 0))
        return 0;
    size = value;
    return close + 1;
}

}  // namespace

std::vector<TextLine> parseRichText(std::string_view text, float baseSize, float markupScale) {
    std::vector<TextLine> lines(1);
    std::vector<float> sizes{baseSize};
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        TextLine& line = lines.back();
        if (!line.empty() && line.back().size == sizes.back())
            line.back().text += pending;
        else
            line.push_back({pending, sizes.back()});
        pending.clear();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        float size = 0;
        if (const std::size_t length = openSizeTag(rest, size)) {
            flush();
            sizes.push_back(size * markupScale);
            i += length;
        } else if (rest.starts_with("</size>") && sizes.size() > 1) {
            flush();
            sizes.pop_back();
            i += 7;
        } else if (text[i] == '\n') {
            flush();
            lines.emplace_back();
            ++i;
        } else {
            pending += text[i++];
        }
    }
    flush();
    return lines;
}

}  // namespace bp::ui
