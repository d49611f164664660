#include "platform/ui/rich_text.h"

#include <algorithm>
#include <charconv>

#include "platform/ui/scene.h"

namespace bp::ui {
namespace {

// Reads "<size=N>" at the start of `rest`; returns the tag length or 0.
std::size_t openSizeTag(std::string_view rest, float& size) {
    constexpr std::string_view prefix = "<size=";
    if (!rest.starts_with(prefix)) return 0;
    const std::size_t close = rest.find('>');
    if (close == std::string_view::npos) return 0;
    const std::string_view number = rest.substr(prefix.size(), close - prefix.size());
    float value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size() || value <= 0) return 0;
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

namespace {

LaidText layOutAt(const std::vector<TextLine>& lines, float lineSize, float scale, const MeasureRun& measure) {
    LaidText laid;
    for (const TextLine& line : lines) {
        LaidLine& out = laid.lines.emplace_back();
        out.height = lineSize * scale * 1.2f;
        for (const TextRun& run : line) {
            TextRun scaled{run.text, run.size * scale};
            const RunExtent extent = measure(scaled);
            out.runs.push_back({std::move(scaled), extent});
            out.width += extent.width;
            out.height = std::max(out.height, extent.height);
        }
        laid.width = std::max(laid.width, out.width);
        laid.height += out.height;
    }
    return laid;
}

}  // namespace

LaidText layOutText(const TextVisual& text, const MeasureRun& measure) {
    const auto lines = parseRichText(text.text, text.size, kMarkupToCanvas);
    LaidText laid = layOutAt(lines, text.size, 1, measure);
    // Glyph widths do not shrink exactly in proportion (hinting), so a few tries may be needed.
    float scale = 1;
    for (int attempt = 0; attempt < 4 && text.maxWidth > 0 && laid.width > text.maxWidth; ++attempt) {
        scale *= text.maxWidth / laid.width * (attempt == 0 ? 1.0f : 0.97f);
        laid = layOutAt(lines, text.size, scale, measure);
    }
    return laid;
}

}  // namespace bp::ui
