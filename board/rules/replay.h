// Plays a whole transcript on a seed with the rules engine: the check the server makes of a
// posted result, and the simulator's --verify.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/rules/engine.h"
#include "board/rules/transcript.h"

namespace bp::rules {

struct ReplayCheck {
    enum class Problem : std::uint8_t {
        None,
        TooLong,         // over kMaxTranscriptChars
        Malformed,       // the text form is wrong
        UnknownVersion,  // a rules version this engine does not play
        WrongStart,      // the start differs from the game's (2x2 or the larger start)
        Refused,         // an event the rules cannot take at that point
        NotOver,         // the events end before the game does
    };
    Problem problem = Problem::None;
    std::string detail;  // what went wrong and at which event, for the error answer
    int score = 0;       // the replayed score (also when not ok: as far as it got)
    int flicks = 0;      // flicks that turned the board, the ending one included
    std::size_t events = 0;
    double shortestSeconds = 0;  // the board time the events take at least (Engine::shortestSeconds)

    bool ok() const { return problem == Problem::None; }
};

ReplayCheck replayTranscript(std::string_view transcript, std::uint64_t seed, bool largerStart);

}  // namespace bp::rules
