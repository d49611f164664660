/*
 * Plays queued input frames, one per poll, in place of a real pointer, and records music starts.
 * ScriptedPointer carries position and button state across frames that don't mention them.
 */
#include "platform/headless/headless_host.h"

namespace bp::headless {

void HeadlessHost::queueDrag(float x, float y, float dx, int framesBetween) {
    InputFrame press;
    press.pointerPressed = true;
    press.pointerX = x;
    press.pointerY = y;
    queue(press);
    // These blank frames become a held pointer at the press position in follow(), so the drag
    // moves only on release. Three of them make a five-frame drag.
    for (int i = 0; i < framesBetween; ++i) queue(InputFrame{});
    InputFrame release;
    release.pointerReleased = true;
    release.pointerX = x + dx;
    release.pointerY = y;
    queue(release);
}

void ScriptedPointer::follow(InputFrame& frame) {
    if (frame.pointerPressed || frame.pointerReleased) {
        x_ = frame.pointerX;
        y_ = frame.pointerY;
    }
    if (frame.pointerPressed) held_ = true;
    if (frame.pointerReleased) held_ = false;
    frame.pointerHeld = held_;
    frame.pointerX = x_;
    frame.pointerY = y_;
}

InputFrame HeadlessHost::poll(float) {
    InputFrame frame;
    if (!script_.empty()) {
        frame = script_.front();
        script_.pop_front();
        frame.anyEvent = true;
    }
    pointer_.follow(frame);
    return frame;
}

void RecordingAudio::playBgm(const std::string& path, PlayOptions, bool restart) {
    // Asking for the current track again counts as a start only with restart.
    if (!restart && music == path) return;
    music = path;
    ++musicStarts;
}

}  // namespace bp::headless
