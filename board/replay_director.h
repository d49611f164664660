// Plays a verified game's transcript back through the board controller: the director makes
// the flicks at a player's pace and lets every other event through when the board's own timing
// brings it and the transcript says it comes next, so the board shows the game as played.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "board/rules/engine.h"
#include "board/rules/transcript.h"

namespace bp {

class ReplayDirector {
public:
    // Pause before a flick the player made on a still board (by then every piece stands
    // upright again, the new one included), and before a flick made while moves were waiting
    // (arrow keys); at normal speed.
    static constexpr float kThinkSeconds = 0.6f;
    static constexpr float kQuickFlickSeconds = 0.1f;

    // The transcript's steps; nullopt when its text form is wrong.
    static std::optional<std::vector<rules::TranscriptStep>> read(std::string_view transcript);

    explicit ReplayDirector(std::vector<rules::TranscriptStep> steps);

    // Whether the next event of the transcript is of this kind (steps a whole-move letter
    // implies are passed over once the game is over).
    bool nextIs(rules::EventKind kind, const rules::Engine& engine);
    // The next event has been taken.
    void taken();
    // A flick to make now: its pause has run, counted while the engine had nothing to do for
    // a whole move, or from the last event for a flick made while the board was busy.
    std::optional<rules::Swipe> flickDue(float seconds, const rules::Engine& engine);
    bool finished(const rules::Engine& engine);

private:
    void skipImplied(const rules::Engine& engine);

    std::vector<rules::TranscriptStep> steps_;
    std::size_t next_ = 0;
    float waited_ = 0;
};

}  // namespace bp
