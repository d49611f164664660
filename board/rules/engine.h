// The rules engine: one seeded game that takes one event at a time and answers each with one
// outcome record. The board controller animates the records, the replay view plays a
// transcript through it, and the server replays transcripts with it to check scores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/rules/inline_list.h"
#include "board/rules/puzzle.h"
#include "board/rules/timing.h"
#include "platform/random/random.h"

namespace bp::rules {

// Changes whenever the same events could give another game; a transcript names its version.
inline constexpr int kRulesVersion = 1;

enum class EventKind : std::uint8_t {
    Start,       // a new game on the 2x2 board, or the larger 3x3 start
    Flick,       // the board turns a quarter turn (Up: a flick to the right, Down: to the left)
    MoveStart,   // the oldest turned move starts: every piece gets its target and its merge
    MoveFinish,  // the slide ends: ranks, points, exits, the new piece, newly reached sushi
    Growth,      // an announcement applies the growth the reached sushi allow
};

struct Event {
    EventKind kind = EventKind::Start;
    Swipe flick = Swipe::Touch;  // Flick: Up or Down
    bool largerStart = false;    // Start

    static constexpr Event start(bool largerStart) { return {EventKind::Start, Swipe::Touch, largerStart}; }
    static constexpr Event flickTo(Swipe flick) { return {EventKind::Flick, flick, false}; }
    static constexpr Event moveStart() { return {EventKind::MoveStart, Swipe::Touch, false}; }
    static constexpr Event moveFinish() { return {EventKind::MoveFinish, Swipe::Touch, false}; }
    static constexpr Event growth() { return {EventKind::Growth, Swipe::Touch, false}; }
    friend bool operator==(const Event&, const Event&) = default;
};

// Why the engine did not take an event; a refused event changes nothing.
enum class Refusal : std::uint8_t {
    None,
    NotStarted,      // anything before the start
    StartedAlready,  // a second start
    GameOver,        // anything after the flick that ended the game
    NotAFlick,       // a flick that is neither Up nor Down
    NoTurnedMove,    // a move start without a flick waiting for it
    TooManyTurned,   // more than kMaxTurnedMoves flicks waiting
    FlickMidSlide,   // a flick while a move slides: the board takes none then
    GrowthWithheld,  // a flick after growth stayed due longer than an announcement holds it
    NoSlide,         // a finish without a started move
    NoGrowthDue,     // growth the reached sushi do not allow yet
};

const char* describe(Refusal refusal);

// What one event did. Fields an event does not touch keep their defaults.
struct Outcome {
    EventKind event = EventKind::Start;
    Refusal refusal = Refusal::None;

    // Flick: the board's accumulated and shown angle, the side pieces will move toward, and
    // whether the flick met a full board without pairs (the game is over, no move follows).
    int turn = 0;
    int angle = 0;
    Swipe side = Swipe::Touch;
    bool gameOver = false;

    // MoveStart: every live piece's slide (none in a check, EngineUse).
    InlineList<Slide, kCellCount> slides;

    // MoveFinish: rank changes (merges with their points, top-rank glows and exits) and
    // merged-away pieces, in list order; the new piece, if a cell was free.
    InlineList<PieceOutcome, kCellCount> merges;
    int points = 0;
    std::optional<Spawn> spawn;

    // Start and MoveFinish: entries reached for the first time in this game, in order.
    ReachedEntries newlyReached;

    // Start and Growth: the board's size and released kinds after the event.
    std::optional<GrowthState> growth;

    // Every accepted event: the score and the kind of the next piece after it.
    int score = 0;
    int nextKind = 0;

    bool accepted() const { return refusal == Refusal::None; }
};

// What an engine is for. A game that is played keeps its transcript and records every slide
// for the board to animate; a check of a transcript (the server's, the simulator's --verify)
// has the events already and animates nothing, so it keeps neither: its records hold no
// slides and its transcript() stays empty. Everything else is the same.
enum class EngineUse : std::uint8_t { Play, Check };

class Engine {
public:
    explicit Engine(std::uint64_t seed, EngineUse use = EngineUse::Play);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Outcome apply(const Event& event);
    // The same, into a record the caller keeps and reuses: every field is written anew.
    void apply(const Event& event, Outcome& outcome);

    bool started() const { return started_; }
    bool over() const { return over_; }
    int turnedMoves() const { return turnedCount_; }
    bool sliding() const { return sliding_; }
    bool growthDue() const { return started_ && !over_ && game_.growthDue(); }
    int flicks() const { return flicks_; }
    // Why a flick now would be refused (None: it would be taken). The board controller holds
    // its input back instead of making a flick the rules refuse.
    Refusal flickRefusal() const;
    // The shortest board time, in seconds, in which the board can have taken the events so far
    // (timing.h): what a result must at least have taken since its game was issued.
    double shortestSeconds() const { return clock_.now; }

    const PuzzleGame& game() const { return game_; }
    // The events taken so far in their text form (transcript.h); empty once the board was set
    // up by hand, since those events no longer make this game, and when not kept.
    const std::string& transcript() const { return transcript_; }

    // Opens the whole board with every kind and fills all but one cell (benchmarks and
    // screenshots): not a game of events, so the transcript is dropped.
    InlineList<Spawn, kCellCount> fillForDemo();

private:
    Refusal start(Outcome& outcome, bool largerStart);
    Refusal flick(Outcome& outcome, Swipe flick);
    Refusal moveStart(Outcome& outcome);
    Refusal moveFinish(Outcome& outcome);
    Refusal growth(Outcome& outcome);
    void record(const Event& event, bool endedGame);

    // Lower bounds of the board's clock: the events so far cannot have happened sooner.
    struct ShortestClock {
        double now = 0;
        double lastMoveStart = 0;
    };

    SeededRandom random_;
    PuzzleGame game_;
    ShortestClock clock_;
    // Finishes since growth fell due, while it stays due (-1: none due).
    int finishesWhileGrowthDue_ = -1;
    bool started_ = false;
    bool over_ = false;
    bool sliding_ = false;
    bool recordsSlides_ = true;
    bool keepsTranscript_ = true;  // false in a check, or once the board was set up by hand
    // Every live piece's entry is recorded (the start records its piece; only a board set up
    // by hand holds pieces that are not), so a finish needs to look only at what it changed.
    bool everyPieceRecorded_ = true;
    int flicks_ = 0;
    // Flicks whose moves have not started, oldest first (a ring): their sides and the earliest
    // board time each can have been made.
    struct TurnedMove {
        Swipe side = Swipe::Touch;
        double madeAt = 0;
    };
    std::array<TurnedMove, kMaxTurnedMoves> turned_{};
    int turnedHead_ = 0;
    int turnedCount_ = 0;
    std::string transcript_;
};

}  // namespace bp::rules
