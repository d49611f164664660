// The replay's pacing: flicks wait for their pause, the rest for its turn in the transcript.
#include "board/replay_director.h"

namespace bp {

std::optional<std::vector<rules::TranscriptStep>> ReplayDirector::read(std::string_view transcript) {
    rules::TranscriptReader reader(transcript);
    std::vector<rules::TranscriptStep> steps;
    while (const auto step = reader.next()) steps.push_back(*step);
    if (reader.problem() != rules::TranscriptProblem::None) return std::nullopt;
    return steps;
}

ReplayDirector::ReplayDirector(std::vector<rules::TranscriptStep> steps) : steps_(std::move(steps)) {}

void ReplayDirector::skipImplied(const rules::Engine& engine) {
    while (next_ < steps_.size() && steps_[next_].implied && engine.over()) ++next_;
}

bool ReplayDirector::nextIs(rules::EventKind kind, const rules::Engine& engine) {
    skipImplied(engine);
    return next_ < steps_.size() && steps_[next_].event.kind == kind;
}

void ReplayDirector::taken() {
    ++next_;
    waited_ = 0;
}

std::optional<rules::Swipe> ReplayDirector::flickDue(float seconds, const rules::Engine& engine) {
    if (!nextIs(rules::EventKind::Flick, engine)) return std::nullopt;
    // A flick on a still board comes a player's pause after the event before it, whatever
    // follows it; a flick made while moves were still waiting comes a moment after it.
    const bool still = !engine.sliding() && engine.turnedMoves() == 0;
    waited_ += seconds;
    if (waited_ < (still ? kThinkSeconds : kQuickFlickSeconds)) return std::nullopt;
    return steps_[next_].event.flick;
}

bool ReplayDirector::finished(const rules::Engine& engine) {
    skipImplied(engine);
    return next_ >= steps_.size();
}

}  // namespace bp
