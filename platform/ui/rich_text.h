// Parses the size markup of text elements ("12,340<size=100>分</size>") into lines of runs, and
// lays a text element out as lines of measured runs (what the renderer draws and what layout
// checks measure).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/node.h"

namespace bp::ui {

struct TextRun {
    std::string text;
    float size = 0;
    bool underline = false;  // between <u> and </u>: text an input method is still composing
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

using TextLine = std::vector<TextRun>;

// Removes the last UTF-8 character of `text`.
void popUtf8(std::string& text);
std::size_t utf8Length(const std::string& text);

// Unknown or malformed tags are kept as literal text; sizes nest and unwind on </size>;
// <u>…</u> underlines.
// Tag sizes are multiplied by `markupScale`.
std::vector<TextLine> parseRichText(std::string_view text, float baseSize, float markupScale = 1);

struct RunExtent {
    float width = 0, height = 0;
};

struct LaidRun {
    TextRun run;  // at the size it is drawn at
    RunExtent extent;
};

struct LaidLine {
    std::vector<LaidRun> runs;
    float width = 0, height = 0;
};

struct LaidText {
    std::vector<LaidLine> lines;
    float width = 0, height = 0;  // the widest line; all lines together
};

// Canvas-pixel extent of one run in the element's face, as the font draws it.
using MeasureRun = std::function<RunExtent(const TextRun& run)>;

// A line is as wide as its runs and as tall as its tallest run, at least 1.2 times the text's
// size. A text with a maximum width is drawn smaller, all of it alike, until it fits; below
// kSmallestFit of its size it is cut short with an ellipsis instead. A text with a wrap width has
// its plain lines broken first: at spaces, and between Chinese or Japanese characters.
inline constexpr float kSmallestFit = 0.6f;
LaidText layOutText(const TextVisual& text, const MeasureRun& measure);

}  // namespace bp::ui
