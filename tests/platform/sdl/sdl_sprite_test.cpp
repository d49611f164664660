// Pictures through the window back end: turned, scaled, flipped, cut and tinted sprites and
// nine-slice frames, checked pixel by pixel against where and how they must land.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/sdl/sdl_window_fixture.h"

namespace bp::sdl::testing {
namespace {

constexpr SDL_Color kRed{220, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{40, 60, 220, 255}, kYellow{230, 210, 40, 255};
// How far from an edge the drawing may go either way: rounding to whole output pixels.
constexpr float kEdgeSlack = 1.5f;

// Which quadrant of a square a point lies in, the sprite's own x right and y up.
SDL_Color quadrantColour(float x, float y) {
    if (y >= 0) return x < 0 ? kRed : kGreen;
    return x < 0 ? kBlue : kYellow;
}

// Four opaque quadrants, twice the sprite's logical size as the game's pictures are.
void writeQuadrants(PictureFolder& pictures, const std::string& name, int side) {
    pictures.write(name, side, side, [side](int x, int y) {
        return quadrantColour(static_cast<float>(x) - side / 2.0f + 0.5f, side / 2.0f - y - 0.5f);
    });
}

struct SpriteCase {
    std::string name;
    float width, height;
    float degrees = 0;
    float scaleX = 1, scaleY = 1;
    bool flipX = false;
    float fill = 1;
    ui::Vec3 position{};
    int windowWidth = 720, windowHeight = 1280;
    friend std::ostream& operator<<(std::ostream& out, const SpriteCase& c) { return out << c.name; }
};

// The sprite's own coordinates (logical pixels, from its centre) of a canvas point.
ui::Vec3 spriteSpace(const SpriteCase& c, float canvasX, float canvasY) {
    const float radians = c.degrees * std::numbers::pi_v<float> / 180;
    const float dx = canvasX - c.position.x, dy = canvasY - c.position.y;
    const float x = (std::cos(radians) * dx + std::sin(radians) * dy) / c.scaleX;
    const float y = (-std::sin(radians) * dx + std::cos(radians) * dy) / c.scaleY;
    return {x, y, 0};
}

class Sprites : public DummyWindow, public ::testing::WithParamInterface<SpriteCase> {};

// Every window pixel: clear where the sprite is not, the right quadrant's colour where it is,
// and nothing either way closer than a pixel and a half to an edge.
TEST_P(Sprites, LandWhereTheyArePlacedInTheirOwnColours) {
    const SpriteCase& c = GetParam();
    writeQuadrants(pictures_, "quadrants", static_cast<int>(c.width * 2));
    open(c.windowWidth, c.windowHeight);
    ASSERT_TRUE(host_);
    auto sprite = ui::Node::image("sprite", "quadrants", c.width, c.height);
    sprite->localRotation = c.degrees;
    sprite->localScale = {c.scaleX, c.scaleY, 1};
    sprite->localPosition = c.position;
    sprite->img().flipX = c.flipX;
    sprite->img().fillAmount = c.fill;
    scene_.uiRoot->addChild(sprite);
    const WindowPixels shown = draw();

    const float slackX = kEdgeSlack / shown.scale() / c.scaleX, slackY = kEdgeSlack / shown.scale() / c.scaleY;
    const float left = -c.width / 2, right = left + c.width * c.fill, top = c.height / 2, bottom = -top;
    int stray = 0, missing = 0, miscoloured = 0;
    for (int py = 0; py < shown.height(); ++py)
        for (int px = 0; px < shown.width(); ++px) {
            // The pixel's centre on the canvas.
            const float cx = (px + 0.5f - shown.canvas().x) / shown.scale() - ui::kDesignWidth / 2;
            const float cy = ui::kDesignHeight / 2 - (py + 0.5f - shown.canvas().y) / shown.scale();
            const ui::Vec3 local = spriteSpace(c, cx, cy);
            const bool inside = local.x > left + slackX && local.x < right - slackX && local.y > bottom + slackY &&
                                local.y < top - slackY;
            const bool outside = local.x < left - slackX || local.x > right + slackX || local.y < bottom - slackY ||
                                 local.y > top + slackY;
            const bool clear = near(shown.at(px, py), kClearColor, 0);
            stray += outside && !clear;
            missing += inside && clear;
            // Next to a quadrant's border either colour may show.
            const float textureX = c.flipX ? -local.x : local.x;
            if (inside && std::abs(textureX) > slackX && std::abs(local.y) > slackY)
                miscoloured += !near(shown.at(px, py), quadrantColour(textureX, local.y), 2);
        }
    EXPECT_EQ(stray, 0) << "pixels drawn outside the sprite";
    EXPECT_EQ(missing, 0) << "pixels of the sprite not drawn (seams, holes)";
    EXPECT_EQ(miscoloured, 0) << "pixels of the sprite in a colour not of their quadrant";
}

INSTANTIATE_TEST_SUITE_P(
    Window, Sprites,
    ::testing::Values(SpriteCase{"Upright", 100, 100}, SpriteCase{"TurnedAQuarter", 100, 100, 90},
                      SpriteCase{"TurnedHalf", 100, 100, 180}, SpriteCase{"TurnedThreeQuarters", 100, 100, 270},
                      SpriteCase{"TurnedSlightly", 100, 100, 7}, SpriteCase{"TurnedAnEighth", 160, 100, 45},
                      SpriteCase{"Doubled", 100, 100, 0, 2, 2}, SpriteCase{"Squashed", 100, 100, 0, 2.5f, 0.5f},
                      SpriteCase{"Mirrored", 100, 100, 0, 1, 1, true}, SpriteCase{"HalfFilled", 100, 100, 0, 1, 1, false, 0.5f},
                      SpriteCase{"MirroredTurnedAndMoved", 120, 80, 30, 1.5f, 1, true, 1, {-150, 200, 0}},
                      // Larger on screen and in texels than SDL's triangle blitter draws whole.
                      SpriteCase{"LargeAndTurned", 600, 600, 33, 1, 1, false, 1, {0, 0, 0}, 1080, 1920},
                      SpriteCase{"LargeStretchedAndTurned", 300, 200, 120, 2.2f, 3, false, 1, {0, 100, 0}, 1080, 1920},
                      SpriteCase{"OnASmallWindow", 100, 100, 20, 1.3f, 1.3f, false, 1, {100, -300, 0}, 540, 960},
                      SpriteCase{"HalfOffTheCanvas", 200, 200, 10, 1, 1, false, 1, {-340, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// Tint and alpha: a white picture tinted and half transparent over an opaque backdrop.
TEST_F(DummyWindow, ATintedHalfTransparentSpriteBlendsWithWhatLiesBeneath) {
    pictures_.write("backdrop", 64, 64, [](int, int) { return SDL_Color{0, 0, 255, 255}; });
    pictures_.write("white", 64, 64, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    open(720, 1280);
    ASSERT_TRUE(host_);
    scene_.backdropRoot->addChild(ui::Node::image("backdrop", "backdrop", 720, 1280));
    auto sprite = ui::Node::image("sprite", "white", 200, 200);
    sprite->img().color = {1, 0.5f, 0.25f, 0.5f};
    scene_.uiRoot->addChild(sprite);
    const WindowPixels shown = draw();
    EXPECT_TRUE(near(shown.atCanvas(0, 0), {128, 64, 160, 255}, 3));
    EXPECT_TRUE(near(shown.atCanvas(150, 0), {0, 0, 255, 255}, 0)) << "the backdrop beside it";
}

// A frame: 16-texel borders, corners of their own colour, a transparent middle.
constexpr SDL_Color kBorder{200, 60, 60, 255}, kCorner{60, 60, 200, 255};
void writeFrame(PictureFolder& pictures) {
    pictures.write("frame", 80, 80, [](int x, int y) {
        const bool nearX = x < 16 || x >= 64, nearY = y < 16 || y >= 64;
        if (nearX && nearY) return kCorner;
        if (nearX || nearY) return kBorder;
        return SDL_Color{255, 255, 255, 0};
    });
}

class NineSlices : public DummyWindow, public ::testing::WithParamInterface<WindowSize> {};

// Stretched to 400 x 300 with an 8-pixel slice, at any density: 8-pixel borders all round, the
// corners 8 x 8 in their own colour, the middle untouched, and the whole symmetric.
TEST_P(NineSlices, KeepTheirBordersAndCornersAtTheirSizeAndTheirMiddleClear) {
    writeFrame(pictures_);
    open(GetParam().width, GetParam().height);
    ASSERT_TRUE(host_);
    auto frame = ui::Node::image("frame", "frame", 400, 300);
    frame->img().slice = 8;
    scene_.uiRoot->addChild(frame);
    const WindowPixels shown = draw();

    // Canvas points a pixel and a half inside or outside each part.
    const float in = kEdgeSlack / shown.scale();
    struct Probe {
        float x, y;
        SDL_Color expected;
    };
    std::vector<Probe> probes;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
            probes.push_back({sx * (200 - in), sy * (150 - in), kCorner});
            probes.push_back({sx * (192 + in), sy * (142 + in), kCorner});
            probes.push_back({sx * (192 - in), sy * (150 - in), kBorder});  // the top or bottom edge beside the corner
            probes.push_back({sx * (200 - in), sy * (142 - in), kBorder});  // the side edge beside the corner
            probes.push_back({sx * (200 + in), sy * 10, kClearColor});
            probes.push_back({sx * (192 - in), sy * 10, kClearColor});
        }
    probes.push_back({0, 150 - in, kBorder});
    probes.push_back({0, 0, kClearColor});
    for (const Probe& p : probes)
        EXPECT_TRUE(near(shown.atCanvas(p.x, p.y), p.expected, 2)) << "at " << p.x << ", " << p.y;

    // Mirror images left to right and top to bottom, to the pixel pattern.
    const SDL_Rect box{shown.pixelOf(-200, 150).x, shown.pixelOf(-200, 150).y, static_cast<int>(400 * shown.scale()),
                       static_cast<int>(300 * shown.scale())};
    int asymmetric = 0;
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x) {
            const bool here = near(shown.at(box.x + x, box.y + y), kClearColor, 0);
            asymmetric += here != near(shown.at(box.x + box.w - 1 - x, box.y + y), kClearColor, 0);
            asymmetric += here != near(shown.at(box.x + x, box.y + box.h - 1 - y), kClearColor, 0);
        }
    EXPECT_LE(asymmetric, 4 * (box.w + box.h)) << "beyond a pixel of rounding along the edges";
}

INSTANTIATE_TEST_SUITE_P(Window, NineSlices, ::testing::Values(WindowSize{720, 1280}, WindowSize{540, 960}, WindowSize{1080, 1920}),
                         windowSizeName);

// A picture of one-texel stripes seen at three eighths of its size blends them, instead of
// picking texels and showing whichever stripes they hit.
TEST_F(DummyWindow, APictureShownSmallerThanItIsAveragesItsTexels) {
    pictures_.write("stripes", 400, 400, [](int x, int) { return x % 2 ? kRed : kBlue; });
    open(540, 960);
    ASSERT_TRUE(host_);
    scene_.uiRoot->addChild(ui::Node::image("stripes", "stripes", 200, 200));
    const WindowPixels shown = draw();
    const SDL_Point corner = shown.pixelOf(-90, 90);
    // Two or three texels in each pixel: a third to two thirds of either colour.
    const int mixed = shown.count({corner.x, corner.y, 130, 130}, [](SDL_Color c) { return c.r > 90 && c.b > 90; });
    EXPECT_EQ(mixed, 130 * 130);
}

}  // namespace
}  // namespace bp::sdl::testing
