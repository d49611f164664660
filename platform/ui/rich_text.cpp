#include "platform/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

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
    // strtof, not from_chars: the web build's C++ library parses no floating point with it.
    const std::string digits(number);
    char* end = nullptr;
    const float value = std::strtof(digits.c_str(), &end);
    // strtof alone would accept leading spaces, signs, "inf" and trailing junk, so the first
    // character must be a digit and parsing must reach the end. "<size=40>" returns 9;
    // "<size=40px>" returns 0 and stays literal.
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())) ||
        end != digits.c_str() + digits.size() || !(value > 0))
        return 0;
    size = value;
    return close + 1;
}

}  // namespace

// Continuation bytes have the form 10xxxxxx and are dropped until a lead byte goes too, so a
// three-byte character leaves in one call. Empty text is left alone.
void popUtf8(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) return;  // reached the first byte of the character
    }
}

std::size_t utf8Length(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<TextLine> parseRichText(std::string_view text, float baseSize, float markupScale) {
    std::vector<TextLine> lines(1);
    std::vector<float> sizes{baseSize};
    bool underline = false;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        TextLine& line = lines.back();
        if (!line.empty() && line.back().size == sizes.back() && line.back().underline == underline)
            line.back().text += pending;
        else
            line.push_back({pending, sizes.back(), underline});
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
        } else if (rest.starts_with("<u>") || (underline && rest.starts_with("</u>"))) {
            flush();
            underline = !underline;
            i += underline ? 3 : 4;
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

constexpr std::string_view kEllipsis = "\u2026";

LaidText layOutAt(const std::vector<TextLine>& lines, float lineSize, float scale, const MeasureRun& measure) {
    LaidText laid;
    for (const TextLine& line : lines) {
        LaidLine& out = laid.lines.emplace_back();
        out.height = lineSize * scale * 1.2f;
        for (const TextRun& run : line) {
            TextRun scaled{run.text, run.size * scale, run.underline};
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

// The code point starting at byte `at`, and where the next one starts.
char32_t codePointAt(const std::string& text, std::size_t at, std::size_t& next) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && at + static_cast<std::size_t>(k) < text.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]) & 0x3F);
    next = std::min(text.size(), at + static_cast<std::size_t>(length));
    return c;
}

// Chinese and Japanese break between any two characters (Korean, like English, at spaces),
// but never before closing punctuation.
bool breaksBetweenCharacters(char32_t c) { return c >= 0x2E80 && !(c >= 0xAC00 && c <= 0xD7A3); }
bool closesPhrase(char32_t c) {
    return std::u32string_view(U"、。，．！？）」』〉》】…ー!?,.:;)").find(c) != std::u32string_view::npos;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// A plain line wider than `width` broken into lines at the last place that fits.
void wrapLine(const TextRun& run, float width, const MeasureRun& measure, std::vector<TextLine>& out) {
    const std::string& text = run.text;
    std::vector<std::size_t> breaks;  // byte offsets where a new line may start
    char32_t previous = 0;
    for (std::size_t at = 0, next = 0; at < text.size(); at = next) {
        const char32_t c = codePointAt(text, at, next);
        if (at > 0 && !closesPhrase(c) &&
            (previous == U' ' || breaksBetweenCharacters(c) || breaksBetweenCharacters(previous)))
            breaks.push_back(at);
        previous = c;
    }
    breaks.push_back(text.size());
    std::size_t start = 0, fits = 0;
    for (const std::size_t end : breaks) {
        const std::string piece = trimmed(std::string_view(text).substr(start, end - start));
        if (measure({piece, run.size}).width > width && fits > start) {
            out.push_back({{trimmed(std::string_view(text).substr(start, fits - start)), run.size}});
            start = fits;
        }
        fits = end;
    }
    out.push_back({{trimmed(std::string_view(text).substr(start)), run.size}});
}

std::vector<TextLine> wrapped(std::vector<TextLine> lines, float width, const MeasureRun& measure) {
    std::vector<TextLine> out;
    for (TextLine& line : lines) {
        if (line.size() == 1 && measure(line.front()).width > width)
            wrapLine(line.front(), width, measure, out);
        else
            out.push_back(std::move(line));
    }
    return out;
}

}  // namespace

LaidText layOutText(const TextVisual& text, const MeasureRun& measure) {
    auto lines = parseRichText(text.text, text.size, kMarkupToCanvas);
    if (text.wrapWidth > 0) lines = wrapped(std::move(lines), text.wrapWidth, measure);
    LaidText laid = layOutAt(lines, text.size, 1, measure);
    if (text.maxWidth <= 0 || laid.width <= text.maxWidth) return laid;
    // Glyph widths do not shrink exactly in proportion (hinting), so a few tries may be needed.
    float scale = 1;
    for (int attempt = 0; attempt < 4 && laid.width > text.maxWidth && scale > kSmallestFit; ++attempt) {
        scale = std::max(kSmallestFit, scale * text.maxWidth / laid.width * (attempt == 0 ? 1.0f : 0.97f));
        laid = layOutAt(lines, text.size, scale, measure);
    }
    // Still too wide at the smallest size: each line too wide loses characters from its end.
    for (std::size_t l = 0; l < lines.size(); ++l) {
        TextLine& line = lines[l];
        while (laid.lines[l].width > text.maxWidth && !line.empty()) {
            std::string& last = line.back().text;
            if (last == kEllipsis) break;  // nothing left to cut
            if (last.ends_with(kEllipsis)) last.resize(last.size() - kEllipsis.size());
            popUtf8(last);
            if (last.empty() && line.size() > 1) line.pop_back();
            line.back().text += kEllipsis;
            laid = layOutAt(lines, text.size, scale, measure);
        }
    }
    return laid;
}

}  // namespace bp::ui
