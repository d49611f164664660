// The back gesture (Esc, a browser's back): closes what lies on top, one thing at a time: a
// popup, the leaderboard or the book, the how-to-play view, the first-run name view, then a
// title page other than the first. With none of them open, back is the platform's to use.
#pragma once

namespace bp {

class GameScene;

class BackNavigation {
public:
    explicit BackNavigation(GameScene& scene) : scene_(scene) {}

    // Whether back would close something now.
    bool anythingOpen() const;
    // Closes the top one; false when nothing was open.
    bool closeTop();

private:
    GameScene& scene_;
};

}  // namespace bp
