// What the player did during one frame: pointer (mouse or touch) and the keys the game uses.
// Pointer coordinates are canvas pixels from the top-left (720 x 1280), y down.
#pragma once

namespace bp {

struct InputFrame {
    bool pointerPressed = false;   // went down this frame
    bool pointerReleased = false;  // went up this frame
    bool pointerHeld = false;
    float pointerX = 0, pointerY = 0;
    bool leftReleased = false;
    bool rightReleased = false;
    bool backReleased = false;  // Esc
    bool quitRequested = false;
    bool anyEvent = false;  // something happened that may change what is drawn
};

}  // namespace bp
