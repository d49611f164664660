// What the window shows frame after frame: partial repaints give exactly the frame a whole
// redraw gives, repaint only what changed, and letterbox bars and resizes stay clean.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/sdl/sdl_window_fixture.h"

namespace bp::sdl::testing {
namespace {

// A round, soft-edged piece of one colour: alpha everywhere from 0 to 1.
void writeBall(PictureFolder& pictures, const std::string& name, SDL_Color colour) {
    pictures.write(name, 96, 96, [colour](int x, int y) {
        const float d = std::hypot(x - 47.5f, y - 47.5f) / 48;
        SDL_Color c = colour;
        c.a = static_cast<Uint8>(255 * std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f));
        return c;
    });
}

// A scene like the game's: an opaque backdrop, a framed panel, a turning board of pieces, a
// counter whose text changes, pieces that fade, grow, come and go, change places in the
// drawing order and leave the canvas.
class Playfield {
public:
    explicit Playfield(ui::Scene& scene, PictureFolder& pictures) {
        pictures.write("backdrop", 90, 160, [](int x, int y) {
            return SDL_Color{static_cast<Uint8>(200 + x % 40), static_cast<Uint8>(180 + y % 60), 170, 255};
        });
        pictures.write("panel", 64, 64, [](int x, int y) {
            const bool rim = x < 12 || x >= 52 || y < 12 || y >= 52;
            return rim ? SDL_Color{150, 90, 40, 255} : SDL_Color{240, 220, 190, 160};
        });
        const std::vector<SDL_Color> colours{{230, 60, 60, 255}, {60, 160, 230, 255}, {240, 200, 40, 255}, {90, 200, 90, 255}};
        for (std::size_t i = 0; i < colours.size(); ++i) writeBall(pictures, "ball" + std::to_string(i), colours[i]);

        scene.backdropRoot->addChild(ui::Node::image("backdrop", "backdrop", ui::kDesignWidth, ui::kDesignHeight));
        panel_ = ui::Node::image("panel", "panel", 500, 500);
        panel_->img().slice = 24;
        panel_->localPosition = {0, -60, 0};
        scene.uiRoot->addChild(panel_);
        for (int i = 0; i < 16; ++i) {
            auto piece = ui::Node::image("piece", "ball" + std::to_string(i % 4), 90, 90);
            piece->localPosition = {-165.0f + 110 * (i % 4), 165.0f - 110 * (i / 4), 0};
            panel_->addChild(piece);
            pieces_.push_back(piece);
        }
        counter_ = ui::Node::text("counter", "0", 60);
        counter_->localPosition = {0, 480, 0};
        scene.uiRoot->addChild(counter_);
        flyer_ = ui::Node::image("flyer", "ball1", 140, 140);
        scene.uiRoot->addChild(flyer_);
    }

    // Moves everything on to `frame`.
    void at(int frame) {
        const float t = static_cast<float>(frame);
        panel_->localRotation = (frame / 40) % 2 ? std::min(90.0f, (frame % 40) * 6.0f) : 0;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            auto& piece = pieces_[i];
            piece->active = (frame + static_cast<int>(i) * 7) % 50 > 4;
            const float pulse = 1 + 0.2f * std::sin(t * 0.3f + static_cast<float>(i));
            piece->localScale = {i % 3 == 0 ? pulse : 1.0f, i % 3 == 0 ? pulse : 1.0f, 1};
            piece->img().color.a = i % 5 == 1 ? 0.5f + 0.5f * std::cos(t * 0.2f) : 1.0f;
        }
        // One piece goes to the front of its siblings and back.
        if (frame % 30 == 15) {
            auto lifted = pieces_[5];
            lifted->removeFromParent();
            panel_->addChild(lifted);
        }
        counter_->txt().text = std::to_string(frame / 8 * 10);
        flyer_->localPosition = {-500 + 9.0f * (frame % 120), 520 - 8.5f * (frame % 120), 0};
        flyer_->localRotation = -t * 4;
    }

private:
    ui::NodePtr panel_, counter_, flyer_;
    std::vector<ui::NodePtr> pieces_;
};

class PartialRepaints : public DummyWindow, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(PartialRepaints, ShowEveryFrameExactlyAsAWholeRedrawOfIt) {
    Playfield playfield(scene_, pictures_);
    open(GetParam().width, GetParam().height);
    ASSERT_TRUE(host_);
    WholeFrames whole(*SDL_GetWindowSurface(host_->window()), pictures_.path());
    for (int frame = 0; frame < 240; ++frame) {
        playfield.at(frame);
        const WindowPixels shown = draw();
        ASSERT_EQ(whole.differingPixels(scene_, shown.surface()), 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, PartialRepaints,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{800, 800}, WindowSize{613, 1001}), windowSizeName);

// A mark put straight on the window's pixels lasts until the window repaints it.
constexpr SDL_Color kMark{1, 2, 3, 255};
void mark(WindowPixels& shown, SDL_Point at) {
    SDL_Surface& surface = shown.surface();
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + at.y * surface.pitch);
    row[at.x] = SDL_MapRGB(surface.format, kMark.r, kMark.g, kMark.b);
}

TEST_F(DummyWindow, AFrameRepaintsOnlyWhatChangedAndAFrameWithoutChangesNothing) {
    Playfield playfield(scene_, pictures_);
    open(540, 960);
    ASSERT_TRUE(host_);
    playfield.at(0);
    WindowPixels shown = draw();
    // The backdrop's far corner, and the fourth piece, which grows and shrinks.
    const SDL_Point still = shown.pixelOf(300, -600), piece = shown.pixelOf(165, 105);
    mark(shown, still);
    mark(shown, piece);

    playfield.at(1);
    shown = draw();
    EXPECT_TRUE(near(shown.at(still.x, still.y), kMark, 0)) << "repainted where nothing changed";
    EXPECT_FALSE(near(shown.at(piece.x, piece.y), kMark, 0)) << "not repainted where the piece changed";

    mark(shown, piece);
    shown = draw();  // the same frame again
    EXPECT_TRUE(near(shown.at(piece.x, piece.y), kMark, 0)) << "an unchanged frame was repainted";

    // Uncovered: the window may have lost what it showed, so the next frame is whole.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(host_->window());
    SDL_PushEvent(&exposed);
    host_->poll(0);
    shown = draw();
    EXPECT_FALSE(near(shown.at(still.x, still.y), kMark, 0));
    EXPECT_FALSE(near(shown.at(piece.x, piece.y), kMark, 0));
}

// The canvas takes the window's shape, so there are no bars: every pixel is the scene's, whatever
// moves at the canvas's edge, and again after the window changes shape.
TEST_F(DummyWindow, TheCanvasFillsTheWindowAsThingsMoveAndTheWindowResizes) {
    pictures_.write("backdrop", 36, 64, [](int, int) { return SDL_Color{250, 240, 200, 255}; });
    scene_.backdropRoot->addChild(ui::Node::backdrop("backdrop", "backdrop"));
    writeBall(pictures_, "ball", {200, 50, 50, 255});
    auto edge = ui::Node::image("edge", "ball", 300, 300);
    scene_.uiRoot->addChild(edge);
    open(800, 800);
    ASSERT_TRUE(host_);
    std::optional<WholeFrames> whole;

    struct Shape {
        int width, height;
        SDL_Rect canvas;
    };
    for (const Shape shape : {Shape{800, 800, {0, 0, 800, 800}}, Shape{1000, 500, {0, 0, 1000, 500}},
                              Shape{600, 1400, {0, 0, 600, 1400}}}) {
        if (shape.width != 800) {
            SDL_SetWindowSize(host_->window(), shape.width, shape.height);
            host_->poll(0);
        }
        whole.emplace(*SDL_GetWindowSurface(host_->window()), pictures_.path());
        for (int frame = 0; frame < 20; ++frame) {
            edge->localPosition = {-360 + 40.0f * (frame % 10) - 200, 640.0f - 70 * frame, 0};
            const WindowPixels shown = draw();
            ASSERT_EQ(shown.width(), shape.width);
            const SDL_Rect canvas = shown.canvas();
            ASSERT_EQ(canvas.x, shape.canvas.x);
            ASSERT_EQ(canvas.y, shape.canvas.y);
            ASSERT_EQ(canvas.w, shape.canvas.w);
            ASSERT_EQ(canvas.h, shape.canvas.h);
            const auto notClear = [](SDL_Color c) { return !near(c, kClearColor, 0); };
            const int inBars = shown.count({0, 0, canvas.x, shown.height()}, notClear) +
                               shown.count({canvas.x + canvas.w, 0, shown.width(), shown.height()}, notClear) +
                               shown.count({0, 0, shown.width(), canvas.y}, notClear) +
                               shown.count({0, canvas.y + canvas.h, shown.width(), shown.height()}, notClear);
            EXPECT_EQ(inBars, 0) << shape.width << "x" << shape.height << ", frame " << frame;
            const auto clear = [](SDL_Color c) { return near(c, kClearColor, 0); };
            EXPECT_EQ(shown.count(canvas, clear), 0) << "canvas pixels left undrawn";
            EXPECT_EQ(whole->differingPixels(scene_, shown.surface()), 0) << "beside a whole redraw";
        }
    }
}

// A screenshot is the frame drawn whole, bars included: what the window shows after any
// number of partial repaints.
TEST_F(DummyWindow, AScreenshotIsWhatTheWindowShows) {
    Playfield playfield(scene_, pictures_);
    open(700, 1100);
    ASSERT_TRUE(host_);
    for (int frame = 0; frame < 30; ++frame) {
        playfield.at(frame);
        draw();
    }
    const auto file = pictures_.path() / "shot.png";
    ASSERT_TRUE(host_->saveScreenshot(scene_, file));
    SDL_Surface* saved = IMG_Load(file.c_str());
    ASSERT_NE(saved, nullptr);
    SDL_Surface* asShown = SDL_ConvertSurfaceFormat(saved, SDL_GetWindowSurface(host_->window())->format->format, 0);
    SDL_FreeSurface(saved);
    const WindowPixels shown(host_->window());
    ASSERT_EQ(asShown->w, shown.width());
    ASSERT_EQ(asShown->h, shown.height());
    long differing = 0;
    for (int y = 0; y < asShown->h; ++y)
        for (int x = 0; x < asShown->w; ++x) {
            SDL_Color c{};
            SDL_GetRGB(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(asShown->pixels) + y * asShown->pitch)[x],
                       asShown->format, &c.r, &c.g, &c.b);
            differing += !near(c, shown.at(x, y), 0);
        }
    SDL_FreeSurface(asShown);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace bp::sdl::testing
