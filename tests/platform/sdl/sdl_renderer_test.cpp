// The scene renderer on an off-screen software renderer: which pictures it loads and draws.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/arriving_files.h"
#include "platform/core/log.h"
#include "platform/sdl/sdl_frame_painter.h"
#include "platform/sdl/sdl_renderer.h"

namespace bp::sdl {
namespace {

class OffscreenRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// A picture slot not filled yet (the next-piece icon before the first piece) is no missing file.
TEST_F(OffscreenRenderer, AnImageWithoutAPictureLoadsAndDrawsNothing) {
    std::vector<std::string> errors;
    ScopedLogSink capture([&errors](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    SceneRenderer scene(renderer_, ::testing::TempDir());
    ui::Scene shown;
    shown.uiRoot->addChild(ui::Node::image("slot", "", 100, 100));
    DrawList quads;
    scene.layout(shown, quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();

    shown.uiRoot->addChild(ui::Node::image("named", "no/such/picture", 100, 100));
    scene.layout(shown, quads);
    ASSERT_EQ(errors.size(), 1u) << "a named picture that is missing is still reported";
    EXPECT_NE(errors.front().find("no/such/picture.png"), std::string::npos);
}

// Files that come after the start: the test says which are still on their way.
class ArrivingLater final : public ArrivingFiles {
public:
    bool coming(const std::filesystem::path& file) override { return onTheirWay.contains(file); }
    bool wanted(const std::filesystem::path& file) override {
        if (!coming(file)) return false;
        asked.push_back(file);
        return true;
    }
    std::set<std::filesystem::path> onTheirWay;
    std::vector<std::filesystem::path> asked;
};

// The web build's data arrives in the background: a picture on its way is no fault, is asked
// for when first drawn (not when preloaded), and draws once it has arrived.
TEST_F(OffscreenRenderer, APictureOnItsWayDrawsOnceItHasArrived) {
    std::vector<std::string> errors;
    ScopedLogSink capture([&errors](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    const auto dir = std::filesystem::path(::testing::TempDir()) / "arriving-pictures";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "later.png";
    ArrivingLater arriving;
    arriving.onTheirWay.insert(file);
    SceneRenderer scene(renderer_, dir, {}, &arriving);
    EXPECT_FALSE(scene.preload("later"));
    EXPECT_TRUE(arriving.asked.empty()) << "preloading asks for nothing";

    ui::Scene shown;
    shown.uiRoot->addChild(ui::Node::image("later", "later", 100, 100));
    DrawList quads;
    scene.layout(shown, quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(arriving.asked, std::vector<std::filesystem::path>{file});
    EXPECT_TRUE(errors.empty()) << errors.front();

    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 200, 40, 40, 255));
    ASSERT_EQ(IMG_SavePNG(picture, file.c_str()), 0);
    SDL_FreeSurface(picture);
    arriving.onTheirWay.clear();
    scene.filesArrived();
    scene.layout(shown, quads);
    EXPECT_EQ(quads.size(), 1u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A 1080 x 1920 window's software renderer, the canvas scaled to fit as in the game.
class SoftwareWindow : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(ui::kDesignWidth), static_cast<int>(ui::kDesignHeight));
        // Tests run side by side: each has its own pictures.
        assets_ = std::filesystem::path(::testing::TempDir()) /
                  ("software-window-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(assets_);
    }
    void TearDown() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        std::filesystem::remove_all(assets_);
    }
    // A square picture of one colour, with a transparent middle when `frame` is above 0.
    void savePicture(const std::string& name, int side, Uint32 rgba, int frame = 0) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, rgba >> 24, rgba >> 16, rgba >> 8, rgba));
        if (frame > 0) {
            const SDL_Rect middle{frame, frame, side - 2 * frame, side - 2 * frame};
            SDL_FillRect(picture, &middle, SDL_MapRGBA(picture->format, 255, 255, 255, 0));
        }
        ASSERT_EQ(IMG_SavePNG(picture, (assets_ / (name + ".png")).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(picture);
    }
    // The output pixel under a canvas point (from the centre, y up).
    SDL_Color pixelAt(float x, float y) {
        const int px = static_cast<int>((ui::kDesignWidth / 2 + x) * 1.5f);
        const int py = static_cast<int>((ui::kDesignHeight / 2 - y) * 1.5f);
        const Uint32 value = static_cast<const Uint32*>(surface_->pixels)[py * surface_->pitch / 4 + px];
        SDL_Color c;
        SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::filesystem::path assets_;
};

TEST_F(SoftwareWindow, AStretchedFrameKeepsItsTransparentMiddle) {
    savePicture("frame", 80, 0x3050F0FF, 16);
    SceneRenderer layout(renderer_, assets_);
    FramePainter painter(renderer_, layout, false);
    ui::Scene scene;
    auto frame = ui::Node::image("frame", "frame", 400, 600);
    frame->img().slice = 20;
    frame->img().color = {1, 0.5f, 0.5f, 1};
    scene.uiRoot->addChild(frame);
    painter.paint(scene);
    const SDL_Color middle = pixelAt(0, 0), rim = pixelAt(-195, 0);
    EXPECT_EQ(middle.r, 40);  // the clear colour shows through
    EXPECT_EQ(middle.b, 34);
    EXPECT_EQ(rim.b, 120);  // 240 tinted by half
}

// SDL's software triangle blitter reads far outside a texture for large triangles; freed
// allocations this large go straight back to the system, so such a read would fault here.
TEST_F(SoftwareWindow, ALargeTurnedPictureIsDrawnFromWithinItsTexture) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    savePicture("big", 1440, 0x20C040FF);
    SceneRenderer layout(renderer_, assets_);
    FramePainter painter(renderer_, layout, false);
    ui::Scene scene;
    auto big = ui::Node::image("big", "big", 720, 720);
    scene.uiRoot->addChild(big);
    for (const float degrees : {1.0f, 30.0f, 90.0f, 180.0f, 271.0f}) {
        big->localRotation = degrees;
        painter.paint(scene);
        EXPECT_EQ(pixelAt(0, 0).g, 192) << degrees << " degrees";
    }
}

}  // namespace
}  // namespace bp::sdl
