// What the player did during one frame: pointer (mouse or touch), the keys the game uses and
// typed text. Pointer coordinates are canvas pixels from the top-left (720 x 1280), y down.
#pragma once

#include <optional>
#include <string>

namespace bp {

struct InputFrame {
    bool pointerPressed = false;   // went down this frame
    bool pointerReleased = false;  // went up this frame
    bool pointerHeld = false;
    float pointerX = 0, pointerY = 0;
    bool leftReleased = false;
    bool rightReleased = false;
    bool backReleased = false;  // Esc
    bool screenshotReleased = false;  // F12
    bool quitRequested = false;
    std::string typed;  // UTF-8 text entered this frame (while text entry is on)
    // The input method's text still being composed, when it changed this frame ("" once it
    // was committed or dropped).
    std::optional<std::string> composing;
    bool backspace = false;
    bool enter = false;
    float wheel = 0;  // scroll steps, positive away from the player
    bool anyEvent = false;  // something happened that may change what is drawn
    bool filesArrived = false;  // files the game waited for arrived: pictures and texts may change
};

}  // namespace bp
