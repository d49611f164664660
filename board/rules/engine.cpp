// The engine's events: each checks that the game can take it, runs the rules' steps in the
// order the board has always run them, and fills the outcome record.
#include "board/rules/engine.h"

#include <algorithm>

#include "board/rules/transcript.h"

namespace bp::rules {
namespace {

// The board sums frame times in floating point; a delay it counts as run may fall short of its
// exact value by this much.
constexpr double kSummedTimeTolerance = 1e-5;

}  // namespace

const char* describe(Refusal refusal) {
    switch (refusal) {
        case Refusal::None: return "accepted";
        case Refusal::NotStarted: return "the game has not started";
        case Refusal::StartedAlready: return "the game has started already";
        case Refusal::GameOver: return "the game is over";
        case Refusal::NotAFlick: return "not a flick to either side";
        case Refusal::NoTurnedMove: return "no flick is waiting for its move";
        case Refusal::TooManyTurned: return "too many flicks are waiting for their moves";
        case Refusal::FlickMidSlide: return "the board takes no flick while a move slides";
        case Refusal::GrowthWithheld: return "a flick while growth stayed due past its announcement";
        case Refusal::NoSlide: return "no move is sliding";
        case Refusal::NoGrowthDue: return "no growth is due";
    }
    return "unknown";
}

Engine::Engine(std::uint64_t seed, EngineUse use)
    : random_(seed), game_(random_), recordsSlides_(use == EngineUse::Play), keepsTranscript_(use == EngineUse::Play) {
    if (!keepsTranscript_) return;
    // Room for a long game at once, rather than growing it a few times in every game.
    constexpr std::size_t kRoomForALongGame = 256;
    transcript_ = transcriptHeader();
    transcript_.reserve(kRoomForALongGame);
}

// Each event writes its letter where it is taken, so the letter is known there.
inline void Engine::record(const Event& event, bool endedGame) {
    if (keepsTranscript_) appendEvent(transcript_, event, endedGame);
}

Outcome Engine::apply(const Event& event) {
    Outcome outcome;
    apply(event, outcome);
    return outcome;
}

void Engine::apply(const Event& event, Outcome& outcome) {
    outcome.event = event.kind;
    outcome.refusal = Refusal::None;
    outcome.turn = outcome.angle = 0;
    outcome.side = Swipe::Touch;
    outcome.gameOver = false;
    outcome.slides.clear();
    outcome.merges.clear();
    outcome.points = 0;
    outcome.spawn.reset();
    outcome.newlyReached.clear();
    outcome.growth.reset();
    outcome.score = outcome.nextKind = 0;
    if (event.kind == EventKind::Start)
        outcome.refusal = start(outcome, event.largerStart);
    else if (!started_)
        outcome.refusal = Refusal::NotStarted;
    else if (over_)
        outcome.refusal = Refusal::GameOver;
    else if (event.kind == EventKind::Flick)
        outcome.refusal = flick(outcome, event.flick);
    else if (event.kind == EventKind::MoveStart)
        outcome.refusal = moveStart(outcome);
    else if (event.kind == EventKind::MoveFinish)
        outcome.refusal = moveFinish(outcome);
    else
        outcome.refusal = growth(outcome);
    if (!outcome.accepted()) return;
    outcome.score = game_.score();
    outcome.nextKind = game_.nextKind();
}

Refusal Engine::flickRefusal() const {
    if (!started_) return Refusal::NotStarted;
    if (over_) return Refusal::GameOver;
    if (sliding_) return Refusal::FlickMidSlide;
    if (turnedCount_ == kMaxTurnedMoves) return Refusal::TooManyTurned;
    if (finishesWhileGrowthDue_ >= kFinishesWhileGrowthDue) return Refusal::GrowthWithheld;
    return Refusal::None;
}

Refusal Engine::start(Outcome& outcome, bool largerStart) {
    if (started_) return Refusal::StartedAlready;
    started_ = true;
    clock_ = {};
    outcome.newlyReached = game_.begin(largerStart);
    const PieceId first = game_.board().pieces().front();
    const Piece& piece = game_.board().piece(first);
    outcome.spawn = Spawn{first, piece.gridX, piece.gridY, piece.kind, PlacementProblem::None};
    outcome.growth = game_.growth();
    record(Event::start(largerStart), false);
    return Refusal::None;
}

Refusal Engine::flick(Outcome& outcome, Swipe direction) {
    if (direction != Swipe::Up && direction != Swipe::Down) return Refusal::NotAFlick;
    if (const Refusal refusal = flickRefusal(); refusal != Refusal::None) return refusal;
    const bool gameOver = game_.turnBoard(direction);
    ++flicks_;
    clock_.now = std::max(clock_.now, kStartDelaySeconds);
    const int turn = game_.turn();
    outcome.turn = turn;
    outcome.angle = displayAngle(turn);
    outcome.side = sideForTurn(turn);
    outcome.gameOver = gameOver;
    record(Event::flickTo(direction), gameOver);
    if (gameOver) {
        over_ = true;
        return Refusal::None;
    }
    int tail = turnedHead_ + turnedCount_;
    if (tail >= kMaxTurnedMoves) tail -= kMaxTurnedMoves;
    turned_[static_cast<std::size_t>(tail)] = {outcome.side, clock_.now};
    ++turnedCount_;
    return Refusal::None;
}

Refusal Engine::moveStart(Outcome& outcome) {
    if (turnedCount_ == 0) return Refusal::NoTurnedMove;
    // Field by field: the flick wrote them so, and a whole read would wait for both writes.
    const Swipe side = turned_[static_cast<std::size_t>(turnedHead_)].side;
    const double madeAt = turned_[static_cast<std::size_t>(turnedHead_)].madeAt;
    if (++turnedHead_ == kMaxTurnedMoves) turnedHead_ = 0;
    --turnedCount_;
    clock_.now = std::max(clock_.now, madeAt + kMoveDelaySeconds - kSummedTimeTolerance);
    clock_.lastMoveStart = clock_.now;
    game_.board().planMove(side, recordsSlides_ ? &outcome.slides : nullptr);
    sliding_ = true;
    outcome.side = side;
    record(Event::moveStart(), false);
    return Refusal::None;
}

Refusal Engine::moveFinish(Outcome& outcome) {
    if (!sliding_) return Refusal::NoSlide;
    sliding_ = false;
    clock_.now = std::max(clock_.now, clock_.lastMoveStart + kSlideSeconds - kSummedTimeTolerance);
    outcome.points = game_.finishAndSpawn(everyPieceRecorded_, outcome.merges, outcome.spawn, outcome.newlyReached);
    everyPieceRecorded_ = true;
    if (!game_.growthDue())
        finishesWhileGrowthDue_ = -1;
    else
        finishesWhileGrowthDue_ = finishesWhileGrowthDue_ < 0 ? 0 : finishesWhileGrowthDue_ + 1;
    record(Event::moveFinish(), false);
    return Refusal::None;
}

Refusal Engine::growth(Outcome& outcome) {
    if (!game_.growthDue()) return Refusal::NoGrowthDue;
    game_.applyAnnouncedGrowth();
    finishesWhileGrowthDue_ = -1;
    outcome.growth = game_.growth();
    record(Event::growth(), false);
    return Refusal::None;
}


InlineList<Spawn, kCellCount> Engine::fillForDemo() {
    constexpr int kEntriesForFullGrowth = 42;
    keepsTranscript_ = false;
    everyPieceRecorded_ = false;  // the demo's pieces are recorded at the next finish
    transcript_.clear();
    game_.markReachedForGrownBoard(kEntriesForFullGrowth);
    game_.setGrowth({kMaxWidth, kMaxHeight, kKindCount});
    InlineList<Spawn, kCellCount> placed;
    while (static_cast<int>(game_.board().pieces().size()) < kCellCount - 1)
        if (const auto spawn = game_.spawn(false)) placed.push_back(*spawn);
    return placed;
}

}  // namespace bp::rules
