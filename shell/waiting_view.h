// The shared waiting view and the brief notice built on it, both a plate of the game's own art
// over the dimmed screen. Waiting shows a spinner above its text; a notice shows only its text,
// wrapped to the plate, and is hidden 0.5 s later on the unscaled clock.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/views.h"

namespace bp {

struct GameContext;

class WaitingView {
public:
    static constexpr float kNoticeSeconds = 0.5f;

    explicit WaitingView(GameContext& context);

    void WaitStart(bool start, const std::string& text);
    // Shows `text` on its own; when it ends, `onEnd` runs (by default it hides the view, unless
    // something was shown in it since).
    void notice(const std::string& text, std::function<void()> onEnd = nullptr);
    // Gone at once, taking no more taps: for a view that needs nothing of what it waits for.
    void hideAtOnce();
    bool shown() const { return view_.shown(); }
    // Still on screen (and keeping taps from what lies beneath) while it animates away.
    bool onScreen() const { return view_.node()->active; }
    const std::string& text() const;

private:
    void showPlate(bool waiting);

    GameContext& context_;
    ui::NodePtr waitingText_, spinner_, plate_, root_;  // the parts first: buildRoot fills them
    ui::View view_;
    TweenId spin_ = 0;
    long shownSerial_ = 0;  // counts what the view was asked to show or hide
};

}  // namespace bp
