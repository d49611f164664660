// The move transcript: the events a game's engine took, as text "<rules version>:<events>"
// with one character per event (docs/transcript.md), and its reading back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "board/rules/engine.h"

namespace bp::rules {

// The whole text at most, version prefix included: it fits the service's 16 KiB body.
inline constexpr std::size_t kMaxTranscriptChars = 16000;

// "1:" for rules version 1.
std::string transcriptHeader(int rulesVersion = kRulesVersion);

// One character per event.
namespace transcript_letters {
inline constexpr char kStart = 'b';
inline constexpr char kLargerStart = 'B';
inline constexpr char kFlickRight = 'r';  // Swipe::Up: the board turns counter-clockwise
inline constexpr char kFlickLeft = 'l';   // Swipe::Down
inline constexpr char kWholeRight = 'R';
inline constexpr char kWholeLeft = 'L';
inline constexpr char kMoveStart = 'm';
inline constexpr char kMoveFinish = 'f';
inline constexpr char kGrowth = 'g';
}  // namespace transcript_letters

// Appends one event the engine took; a flick followed directly by its move start and finish
// becomes one capital letter. `endedGame`: the flick ended the game. Inline: the engine writes
// one letter an event.
inline void appendEvent(std::string& text, const Event& event, bool endedGame) {
    using namespace transcript_letters;
    char letter = kGrowth;
    switch (event.kind) {
        case EventKind::Start:
            letter = event.largerStart ? kLargerStart : kStart;
            break;
        case EventKind::Flick: {
            const bool right = event.flick == Swipe::Up;
            // Nothing can follow a flick that ended the game, so it is a whole move too.
            if (endedGame)
                letter = right ? kWholeRight : kWholeLeft;
            else
                letter = right ? kFlickRight : kFlickLeft;
            break;
        }
        case EventKind::MoveStart:
            letter = kMoveStart;
            break;
        case EventKind::MoveFinish: {
            const std::size_t n = text.size();
            if (n >= 2 && text[n - 1] == kMoveStart && (text[n - 2] == kFlickRight || text[n - 2] == kFlickLeft)) {
                text[n - 2] = text[n - 2] == kFlickRight ? kWholeRight : kWholeLeft;
                text.pop_back();
                return;
            }
            letter = kMoveFinish;
            break;
        }
        case EventKind::Growth:
            break;
    }
    // One append, which the compiler can then write in place.
    text.push_back(letter);
}

// One event read back. `implied` events stand for the move of a whole-move letter: they are
// skipped when its flick ended the game.
struct TranscriptStep {
    Event event;
    bool implied = false;
};

enum class TranscriptProblem : std::uint8_t { None, TooLong, NoVersion, UnknownVersion, UnknownEvent, StartMisplaced };

// Reads a transcript's events in order; checks the form, not the rules (the engine does).
class TranscriptReader {
public:
    explicit TranscriptReader(std::string_view text);

    // The next event; nullopt at the end or at a problem.
    std::optional<TranscriptStep> next();
    TranscriptProblem problem() const { return problem_; }
    int rulesVersion() const { return version_; }
    // Index of the event character last read (or of the problem), counted after the prefix.
    std::size_t position() const { return position_; }

private:
    std::string_view events_;
    std::size_t cursor_ = 0;
    std::size_t position_ = 0;
    int pendingImplied_ = 0;  // implied steps still to give for a whole-move letter
    int version_ = 0;
    TranscriptProblem problem_ = TranscriptProblem::None;
};

const char* describe(TranscriptProblem problem);

}  // namespace bp::rules
