// The shared waiting view (a dimmed screen with a spinner and a text) and the brief notice
// built on it: shown with a text and hidden 0.5 s later on the unscaled clock.
#pragma once

#include <string>

#include "platform/ui/views.h"

namespace bp {

class GameManager;

class WaitingView {
public:
    static constexpr float kNoticeSeconds = 0.5f;

    explicit WaitingView(GameManager& gameManager);

    void WaitStart(bool start, const std::string& text);
    void notice(const std::string& text);
    // Gone at once, taking no more taps: for a view that needs nothing of what it waits for.
    void hideAtOnce();
    bool shown() const { return view_.shown(); }
    // Still on screen (and keeping taps from what lies beneath) while it animates away.
    bool onScreen() const { return view_.node()->active; }
    const std::string& text() const;

private:
    GameManager& gameManager_;
    ui::NodePtr waitingText_, spinner_, root_;  // the texts first: buildRoot fills them
    ui::View view_;
    TweenId spin_ = 0;
};

}  // namespace bp
