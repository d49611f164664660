// The scene renderer on an off-screen software renderer: which pictures it loads and draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/log.h"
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

}  // namespace
}  // namespace bp::sdl
