// A whole transcript through a fresh engine.
#include "board/rules/replay.h"

namespace bp::rules {
namespace {

std::string at(std::size_t position, const char* what) {
    return "event " + std::to_string(position) + ": " + what;
}

}  // namespace

ReplayCheck replayTranscript(std::string_view transcript, std::uint64_t seed, bool largerStart) {
    ReplayCheck check;
    TranscriptReader reader(transcript);
    Engine engine(seed, EngineUse::Check);
    Outcome outcome;
    while (const auto step = reader.next()) {
        if (step->implied && engine.over()) continue;
        if (step->event.kind == EventKind::Start && step->event.largerStart != largerStart) {
            check.problem = ReplayCheck::Problem::WrongStart;
            check.detail = largerStart ? "the game was issued with the larger start" : "the game was issued with the 2x2 start";
            return check;
        }
        engine.apply(step->event, outcome);
        if (!outcome.accepted()) {
            check.problem = ReplayCheck::Problem::Refused;
            check.detail = at(reader.position(), describe(outcome.refusal));
            check.score = engine.game().score();
            return check;
        }
        ++check.events;
    }
    check.score = engine.game().score();
    check.flicks = engine.flicks();
    check.shortestSeconds = engine.shortestSeconds();
    if (reader.problem() == TranscriptProblem::TooLong) {
        check.problem = ReplayCheck::Problem::TooLong;
        check.detail = describe(reader.problem());
    } else if (reader.problem() == TranscriptProblem::UnknownVersion) {
        check.problem = ReplayCheck::Problem::UnknownVersion;
        check.detail = "rules version " + std::to_string(reader.rulesVersion()) + " is not played here";
    } else if (reader.problem() != TranscriptProblem::None) {
        check.problem = ReplayCheck::Problem::Malformed;
        check.detail = at(reader.position(), describe(reader.problem()));
    } else if (!engine.over()) {
        check.problem = ReplayCheck::Problem::NotOver;
        check.detail = engine.started() ? "the events end before the game is over" : "no start event";
    }
    return check;
}

}  // namespace bp::rules
