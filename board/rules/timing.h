// The board's timing, in seconds of board time (the sum of frame times, never more than real
// time). The board controller runs on these, and the engine derives from them what a game can
// hold: how many flicks can wait for their moves, how long growth can stay due, and the
// shortest time a transcript takes to play.
#pragma once

namespace bp::rules {

// From a game's start until the board takes input.
inline constexpr double kStartDelaySeconds = 0.2;
// From a flick until its move starts (the board turns meanwhile).
inline constexpr double kMoveDelaySeconds = 0.25;
// A slide, from its move start (the last, when several start) until its finish.
inline constexpr double kSlideSeconds = 0.2;
// One announcement of a reached sushi; the next one, and growth, wait for it.
inline constexpr double kAnnouncementSeconds = 0.5;
// Arrow keys and the auto-play turn the board at most once in this time: a key held or
// tapped faster than a 60 Hz display counts once per its frames.
inline constexpr double kShortestFlickGapSeconds = 1.0 / 60.0;

namespace timing_detail {
constexpr int ceilingOf(double value) {
    const int whole = static_cast<int>(value);
    return static_cast<double>(whole) < value ? whole + 1 : whole;
}
}  // namespace timing_detail

// Flicks waiting for their moves at most: every waiting flick was made within the last
// kMoveDelaySeconds (an older one has started its move), at least kShortestFlickGapSeconds
// apart, and none once a move slides.
inline constexpr int kMaxTurnedMoves = timing_detail::ceilingOf(kMoveDelaySeconds / kShortestFlickGapSeconds);

// Finishes after the one that made growth due, at most, before a flick must find it taken. An
// announcement runs for kAnnouncementSeconds; the board announces on every frame it is not
// turning, so at the latest in the finish frame of the first slide that starts that long after
// the growth fell due. Each move after a finish waits kMoveDelaySeconds and slides
// kSlideSeconds: the n-th slide starts (n - 1) * (delay + slide) + delay after it.
inline constexpr int kFinishesWhileGrowthDue =
    1 + timing_detail::ceilingOf((kAnnouncementSeconds - kMoveDelaySeconds) / (kMoveDelaySeconds + kSlideSeconds));

static_assert(kMaxTurnedMoves == 15);
static_assert(kFinishesWhileGrowthDue == 2);

}  // namespace bp::rules
