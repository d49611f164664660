// Parses the size markup of text elements ("12,340<size=100>分</size>") into lines of runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bp::ui {

struct TextRun {
    std::string text;
    float size = 0;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

using TextLine = std::vector<TextRun>;

// Unknown or malformed tags are kept as literal text; sizes nest and unwind on </size>.
// Tag sizes are multiplied by `markupScale`.
std::vector<TextLine> parseRichText(std::string_view text, float baseSize, float markupScale = 1);

}  // namespace bp::ui
