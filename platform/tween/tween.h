// Value animations: eased tweens, punch and jump curves, sequences with append/join,
// delayed calls, completion callbacks and a global time scale. Everything runs inside
// TweenEngine::update on the main thread; callbacks may start or kill tweens freely.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace bp {

enum class Ease { Default, Linear, OutBack, OutBounce, InBounce };  // Default is out-quad

float applyEase(Ease ease, float t);
// Decaying oscillation for punch effects: 0 at t = 0 and t = 1, peak magnitude close to 1 near
// the start, `vibrato` full swings; `elasticity` (0..1) scales the swings below 0.
float punchCurve(float t, int vibrato, float elasticity);
// Offset of a jump: 0 at t = 0 and t = 1, 1 at the top of each of `jumps` hops.
float jumpCurve(float t, int jumps);

// One tween or timed step, built detached and then played or added to a sequence.
class Tween {
public:
    using Step = std::function<void(float easedProgress)>;

    // Runs `onStart` when the tween begins (to read start values), then `step` every update
    // with the eased progress; the last update of the tween always steps with exactly 1.
    static Tween custom(float seconds, std::function<void()> onStart, Step step);
    // Animates a float from its value at the start (read by `get`) to `to`. Copies share the
    // start value, so build one per play.
    static Tween to(std::function<float()> get, std::function<void(float)> set, float to, float seconds);
    static Tween interval(float seconds);
    static Tween callback(std::function<void()> fn);
    // Punch and jump offsets over linear time (an easing would distort the curve shape);
    // `apply` receives punchCurve / jumpCurve of the progress, to add to a base value.
    static Tween punch(float seconds, int vibrato, float elasticity, std::function<void(float offset)> apply);
    static Tween jump(float seconds, int jumps, std::function<void(float offset)> apply);

    Tween& ease(Ease e);
    Tween& delay(float seconds);      // wait before starting; in a sequence, shifts it in its slot
    Tween& unscaled(bool on = true);  // ignore the engine's time scale (only when played on its own)
    Tween& onComplete(std::function<void()> fn);
    // The tween dies quietly (no step, no completion) once `lifetime` has expired; inside a
    // sequence only this entry falls silent and the sequence's timeline goes on.
    Tween& bindTo(std::weak_ptr<const void> lifetime);

    float duration() const { return seconds_; }

private:
    friend class Sequence;
    friend class TweenEngine;

    float seconds_ = 0;
    float delay_ = 0;
    Ease ease_ = Ease::Default;
    bool unscaled_ = false;
    bool bound_ = false;
    std::weak_ptr<const void> lifetime_;
    std::function<void()> onStart_;
    Step step_;
    std::function<void()> onComplete_;
};

// A timeline: `append` places after everything so far, `join` starts with the last appended
// (at its slot, before that tween's own delay). Entries run on the sequence's time scale.
class Sequence {
public:
    Sequence& append(Tween tween);
    Sequence& join(Tween tween);
    Sequence& insert(float atSeconds, Tween tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& unscaled(bool on = true);
    Sequence& onComplete(std::function<void()> fn);
    Sequence& bindTo(std::weak_ptr<const void> lifetime);

    float duration() const { return static_cast<float>(end_); }

private:
    friend class TweenEngine;
    struct Entry {
        double start;
        Tween tween;
    };
    Sequence& place(double slot, Tween tween);

    std::vector<Entry> entries_;
    double lastStart_ = 0;
    double end_ = 0;
    bool unscaled_ = false;
    bool bound_ = false;
    std::weak_ptr<const void> lifetime_;
    std::function<void()> onComplete_;
};

using TweenId = std::uint64_t;

// Anything played from inside a callback begins advancing at the next update, so a chain of
// zero-length steps or zero-delay calls can never loop within one update.
class TweenEngine {
public:
    TweenEngine();
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    TweenId play(Tween tween);
    TweenId play(Sequence sequence);
    // Calls `fn` after `seconds`, on unscaled time unless told otherwise.
    TweenId delayedCall(float seconds, std::function<void()> fn, bool unscaled = true);
    // Stops a running tween; with `complete` it jumps to the end and runs its completion.
    // Unknown or finished ids are ignored.
    void kill(TweenId id, bool complete = false);
    void killAll();

    // Advances by one frame of real time; scaled tweens advance by seconds * timeScale.
    // Not re-entrant: a call from inside a callback is ignored.
    void update(float unscaledSeconds);
    void setTimeScale(float scale);  // negative scales count as 0
    float timeScale() const;

    bool isActive(TweenId id) const;
    std::size_t activeCount() const;
    // Whether anything animates every frame (tweens, not just pending delayed calls).
    bool animating() const;
    // Real seconds until the next pending delayed call fires (infinity if none); lets an
    // idle frame loop sleep until then.
    float secondsUntilNextCall() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bp
