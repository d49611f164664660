// Touch in a real window whose shape is not the design area's: the canvas takes the window's
// shape, and a finger lands where it touched it.
#include <SDL.h>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_host.h"

namespace bp::sdl {
namespace {

// A finger as the window reports it (0..1 across the window); SDL's renderer maps it into the
// canvas before the host sees it.
InputFrame touchAt(SdlHost& host, float windowX, float windowY) {
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    event.tfinger.touchId = 1;
    event.tfinger.x = windowX;
    event.tfinger.y = windowY;
    event.tfinger.windowID = 1;
    SDL_PushEvent(&event);
    return host.poll(0);
}

TEST(SdlHostTouch, AFingerInASquareWindowLandsWhereItTouchedTheSquareCanvas) {
    std::string error;
    auto host = SdlHost::open({.width = 800, .height = 800, .assetDir = {}, .vsync = false}, error);
    ASSERT_TRUE(host) << error;
    host->poll(0);  // the window's first events (shown, size)
    // 800 x 800 holds a 1280 x 1280 canvas: the design area's height, the window's shape.
    EXPECT_EQ(host->canvas().width, 1280);
    EXPECT_EQ(host->canvas().height, 1280);
    struct Case {
        float windowX, windowY, canvasX, canvasY;
    };
    for (const Case c : {Case{0.5f, 0.5f, 640, 640}, Case{0.3f, 0.25f, 384, 320}, Case{0.7f, 0.9f, 896, 1152}}) {
        const InputFrame input = touchAt(*host, c.windowX, c.windowY);
        EXPECT_TRUE(input.pointerPressed);
        EXPECT_NEAR(input.pointerX, c.canvasX, 2) << c.windowX << ", " << c.windowY;
        EXPECT_NEAR(input.pointerY, c.canvasY, 2) << c.windowX << ", " << c.windowY;
    }
}

}  // namespace
}  // namespace bp::sdl
