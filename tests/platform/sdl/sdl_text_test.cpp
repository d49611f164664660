// Texts through the window back end in the game's five scripts (Noto Sans CJK): ink where the
// layout puts the text and nowhere else, in its colour, crisp at the window's density, and in
// the face each language's font rule names.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/font_cache.h"
#include "tests/platform/sdl/sdl_window_fixture.h"

namespace bp::sdl::testing {
namespace {

constexpr SDL_Color kPaper{250, 250, 250, 255};
constexpr ui::Color kInk{0.2f, 0.1f, 0.1f, 1};
constexpr SDL_Color kInkPixel{51, 26, 26, 255};
// A pixel darker than this anywhere is ink.
constexpr int kInkThreshold = 200;

bool inked(SDL_Color c) { return c.r < kInkThreshold || c.g < kInkThreshold || c.b < kInkThreshold; }

struct ScriptCase {
    std::string name;
    std::string face;  // as the game's font rule names it for the language
    std::string text;
    int windowWidth = 720, windowHeight = 1280;
    friend std::ostream& operator<<(std::ostream& out, const ScriptCase& c) { return out << c.name; }
};

class Texts : public DummyWindow, public ::testing::WithParamInterface<ScriptCase> {
protected:
    void onPaper() {
        pictures_.write("paper", 16, 16, [](int, int) { return kPaper; });
        scene_.backdropRoot->addChild(ui::Node::image("paper", "paper", ui::kDesignWidth, ui::kDesignHeight));
    }
};

TEST_P(Texts, InkOnlyTheirLaidOutBoxInTheirColourAndFillIt) {
    const ScriptCase& c = GetParam();
    onPaper();
    open(c.windowWidth, c.windowHeight);
    ASSERT_TRUE(host_);
    auto text = ui::Node::text("text", c.text, 48);
    text->txt().font = c.face;
    text->txt().color = kInk;
    text->localPosition = {-40, 200, 0};
    scene_.uiRoot->addChild(text);
    const WindowPixels shown = draw();

    FontCache fonts;
    const ui::LaidText laid = fonts.layOut(text->txt(), shown.scale());
    ASSERT_GT(laid.width, 0) << "the face cannot measure the text";
    // The laid-out box in window pixels, and a rim of rounding around it.
    const SDL_Point topLeft = shown.pixelOf(-40 - laid.width / 2, 200 + laid.height / 2);
    const SDL_Rect box{topLeft.x, topLeft.y, static_cast<int>(laid.width * shown.scale()),
                       static_cast<int>(laid.height * shown.scale())};
    constexpr int kRim = 3;
    const SDL_Rect rimmed{box.x - kRim, box.y - kRim, box.w + 2 * kRim, box.h + 2 * kRim};
    const int inkInBox = shown.count(rimmed, inked);
    const int inkInWindow = shown.count({0, 0, shown.width(), shown.height()}, inked);
    EXPECT_EQ(inkInWindow, inkInBox) << "ink outside the text's box";

    const double coverage = static_cast<double>(inkInBox) / (box.w * box.h);
    EXPECT_GT(coverage, 0.04);
    EXPECT_LT(coverage, 0.6);
    // The ink reaches across the box and fills its line, glyph by glyph.
    int firstColumn = box.w, lastColumn = -1, darkest = 255 * 3;
    for (int x = 0; x < rimmed.w; ++x)
        for (int y = 0; y < rimmed.h; ++y) {
            const SDL_Color pixel = shown.at(rimmed.x + x, rimmed.y + y);
            if (!inked(pixel)) continue;
            firstColumn = std::min(firstColumn, x);
            lastColumn = std::max(lastColumn, x);
            darkest = std::min(darkest, pixel.r + pixel.g + pixel.b);
        }
    EXPECT_GT(lastColumn - firstColumn, 0.85 * box.w) << "ink from " << firstColumn << " to " << lastColumn;
    // Glyph cores are fully covered: the text's own colour, not a blur of it.
    EXPECT_LE(darkest, kInkPixel.r + kInkPixel.g + kInkPixel.b + 24);
}

INSTANTIATE_TEST_SUITE_P(Window, Texts,
                         ::testing::Values(ScriptCase{"Japanese", "jp", "すしの本をひらく"},
                                           ScriptCase{"English", "jp", "Open the sushi book"},
                                           ScriptCase{"SimplifiedChinese", "sc", "打开寿司图鉴"},
                                           ScriptCase{"TraditionalChinese", "tc", "打開壽司圖鑑"},
                                           ScriptCase{"Korean", "kr", "초밥 도감 열기"},
                                           ScriptCase{"EnglishInTheSmallerWindow", "jp", "Best 220", 540, 960},
                                           ScriptCase{"JapaneseInALargeWindow", "jp", "つぎのおこめまで", 1080, 1920}),
                         [](const auto& info) { return info.param.name; });

// The ink of one text, as a set of window pixels.
std::vector<bool> inkMask(const WindowPixels& shown) {
    std::vector<bool> mask;
    mask.reserve(static_cast<std::size_t>(shown.width() * shown.height()));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) mask.push_back(inked(shown.at(x, y)));
    return mask;
}

// Han characters take each region's form: the same text drawn in the Japanese, simplified and
// traditional Chinese and Korean faces gives four different pictures.
TEST_F(DummyWindow, EachLanguagesFaceDrawsHanCharactersInItsOwnForm) {
    pictures_.write("paper", 16, 16, [](int, int) { return kPaper; });
    scene_.backdropRoot->addChild(ui::Node::image("paper", "paper", ui::kDesignWidth, ui::kDesignHeight));
    open(720, 1280);
    ASSERT_TRUE(host_);
    auto text = ui::Node::text("text", "骨直角次", 64);
    text->txt().color = kInk;
    scene_.uiRoot->addChild(text);
    const std::vector<std::string> faces{"jp", "sc", "tc", "kr"};
    std::vector<std::vector<bool>> masks;
    for (const std::string& face : faces) {
        text->txt().font = face;
        masks.push_back(inkMask(draw()));
    }
    for (std::size_t a = 0; a < faces.size(); ++a)
        for (std::size_t b = a + 1; b < faces.size(); ++b)
            EXPECT_NE(masks[a], masks[b]) << faces[a] << " and " << faces[b] << " draw alike";
}

}  // namespace
}  // namespace bp::sdl::testing
