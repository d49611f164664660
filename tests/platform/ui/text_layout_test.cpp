// Laying a text element out: lines of measured runs, and a maximum width met by drawing the
// text smaller, then by cutting it short with an ellipsis.
#include <gtest/gtest.h>

#include "platform/ui/rich_text.h"
#include "platform/ui/scene.h"

namespace bp::ui {
namespace {

// Every character is half its size wide and its size tall.
RunExtent halfWide(const TextRun& run) {
    return {static_cast<float>(utf8Length(run.text)) * run.size / 2, run.size};
}

TextVisual textOf(const std::string& text, float size, float maxWidth = 0) {
    TextVisual visual;
    visual.text = text;
    visual.size = size;
    visual.maxWidth = maxWidth;
    return visual;
}

TEST(TextLayout, LinesAreAsWideAsTheirRunsAndAtLeastOnePointTwoSizesTall) {
    const LaidText laid = layOutText(textOf("ab<size=60>cd</size>\nxyz", 20), halfWide);
    ASSERT_EQ(laid.lines.size(), 2u);
    EXPECT_FLOAT_EQ(laid.lines[0].width, 2 * 10 + 2 * (60 * kMarkupToCanvas) / 2);
    EXPECT_FLOAT_EQ(laid.lines[1].width, 30);
    EXPECT_FLOAT_EQ(laid.lines[1].height, 24);
    EXPECT_FLOAT_EQ(laid.width, laid.lines[0].width);
    EXPECT_FLOAT_EQ(laid.height, laid.lines[0].height + 24);
}

TEST(TextLayout, UnderlinedRunsKeepTheirPlaceAndAStrayCloseTagIsText) {
    const LaidText laid = layOutText(textOf("名前<u>ぴっ</u>|</u>", 20), halfWide);
    ASSERT_EQ(laid.lines.size(), 1u);
    const auto& runs = laid.lines[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].run, (TextRun{"名前", 20, false}));
    EXPECT_EQ(runs[1].run, (TextRun{"ぴっ", 20, true}));
    EXPECT_EQ(runs[2].run, (TextRun{"|</u>", 20, false}));
    EXPECT_FLOAT_EQ(laid.width, 9 * 10);
}

struct FitCase {
    const char* name;
    const char* text;
    float maxWidth;
    float size;          // drawn size of the runs
    const char* shown;   // the text drawn
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, AMaximumWidthShrinksThenCutsShort) {
    const FitCase& c = GetParam();
    const LaidText laid = layOutText(textOf(c.text, 20, c.maxWidth), halfWide);
    ASSERT_EQ(laid.lines.size(), 1u);
    std::string shown;
    for (const LaidRun& run : laid.lines[0].runs) {
        shown += run.run.text;
        EXPECT_NEAR(run.run.size, c.size, 0.01f);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(laid.width, c.maxWidth + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fit,
    ::testing::Values(FitCase{"AFittingTextKeepsItsSize", "abcd", 40, 20, "abcd"},
                      FitCase{"ALongerOneIsDrawnSmaller", "abcdefgh", 60, 15, "abcdefgh"},
                      FitCase{"BelowTheSmallestSizeItIsCutShort", "abcdefghijklmnopqrst", 60, 12, "abcdefghi\u2026"},
                      FitCase{"WideCharactersAreCutWhole", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ", 60, 12, "ＡＢＣＤＥＦＧＨＩ\u2026"}),
    [](const auto& info) { return std::string(info.param.name); });

// A long notice breaks into lines within its wrap width: at spaces, between Chinese or Japanese
// characters but never before their closing punctuation, and Korean at spaces only.
struct WrapCase {
    const char* name;
    const char* text;
    float wrapWidth;  // at size 20 a character is 10 wide
    std::vector<std::string> lines;
};

TEST(TextLayout, APlainLineWiderThanItsWrapWidthBreaksWhereItsLanguageAllows) {
    const WrapCase cases[] = {
        {"English at the last space that fits", "progress will not be kept", 120, {"progress", "will not be", "kept"}},
        {"a short line stays whole", "Name saved!", 200, {"Name saved!"}},
        {"Japanese between characters", "進み具合は残りません", 40, {"進み具合", "は残りま", "せん"}},
        {"no break before a full stop", "保存を断りました。進む", 80, {"保存を断りまし", "た。進む"}},
        {"Korean at spaces", "진행 상황이 남지 않아요", 80, {"진행 상황이", "남지 않아요"}},
        {"a word longer than the width keeps its own line", "unbreakable x", 50, {"unbreakable", "x"}},
    };
    for (const WrapCase& c : cases) {
        TextVisual visual = textOf(c.text, 20);
        visual.wrapWidth = c.wrapWidth;
        const LaidText laid = layOutText(visual, halfWide);
        std::vector<std::string> lines;
        for (const LaidLine& line : laid.lines) {
            std::string text;
            for (const LaidRun& run : line.runs) text += run.run.text;
            lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

}  // namespace
}  // namespace bp::ui
