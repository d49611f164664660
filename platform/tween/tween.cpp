// Building tweens and sequences: plain descriptions that the engine runs once played.
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace bp {
namespace {

// Negative or NaN lengths would run time backwards; they count as zero.
float nonNegative(float seconds) { return seconds > 0 ? seconds : 0; }

}  // namespace

// The other factories build on this one, so lengths are clamped here once. A zero length is valid:
// the engine ends such a tween in the first update that reaches it, stepping straight to 1. Either
// callback may be empty, since the engine tests it before calling.
Tween Tween::custom(float seconds, std::function<void()> onStart, Step step) {
    Tween tween;
    tween.seconds_ = nonNegative(seconds);
    tween.onStart_ = std::move(onStart);
    tween.step_ = std::move(step);
    return tween;
}

Tween Tween::to(std::function<float()> get, std::function<void(float)> set, float to, float seconds) {
    // Shared because the start callback writes the value and the step reads it. The read happens
    // after any delay, so changes made while the tween waits are picked up.
    auto from = std::make_shared<float>(0.0f);
    return custom(
        seconds, [from, get = std::move(get)] { *from = get(); },
        // std::lerp is exact at 0 and 1 and extrapolates for overshooting easings.
        [from, set = std::move(set), to](float progress) { set(std::lerp(*from, to, progress)); });
}

Tween Tween::interval(float seconds) { return custom(seconds, nullptr, nullptr); }

// The function sits in the start slot, so it runs before anything set with onComplete.
Tween Tween::callback(std::function<void()> fn) { return custom(0, std::move(fn), nullptr); }

Tween Tween::punch(float seconds, int vibrato, float elasticity, std::function<void(float)> apply) {
    // The last step passes progress 1, where the curve is 0, so no offset remains.
    return custom(seconds, nullptr,
                  [vibrato, elasticity, apply = std::move(apply)](float progress) {
                      apply(punchCurve(progress, vibrato, elasticity));
                  })
        .ease(Ease::Linear);
}

Tween Tween::jump(float seconds, int jumps, std::function<void(float)> apply) {
    return custom(seconds, nullptr,
                  [jumps, apply = std::move(apply)](float progress) { apply(jumpCurve(progress, jumps)); })
        .ease(Ease::Linear);
}

Tween& Tween::ease(Ease e) {
    ease_ = e;
    return *this;
}

Tween& Tween::delay(float seconds) {
    delay_ = nonNegative(seconds);
    return *this;
}

Tween& Tween::unscaled(bool on) {
    unscaled_ = on;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

Tween& Tween::bindTo(std::weak_ptr<const void> lifetime) {
    lifetime_ = std::move(lifetime);
    // An empty weak_ptr also reports itself expired, so this flag tells an unbound tween from a
    // dead one.
    bound_ = true;
    return *this;
}

Sequence& Sequence::place(double slot, Tween tween) {
    const double start = slot + tween.delay_;
    end_ = std::max(end_, start + tween.seconds_);
    entries_.push_back(Entry{start, std::move(tween)});
    return *this;
}

Sequence& Sequence::append(Tween tween) {
    lastStart_ = end_;
    return place(lastStart_, std::move(tween));
}

Sequence& Sequence::join(Tween tween) { return place(lastStart_, std::move(tween)); }

// Leaves lastStart_ alone, so a later join still lines up with the last append.
Sequence& Sequence::insert(float atSeconds, Tween tween) { return place(nonNegative(atSeconds), std::move(tween)); }

Sequence& Sequence::appendInterval(float seconds) { return append(Tween::interval(seconds)); }

Sequence& Sequence::appendCallback(std::function<void()> fn) { return append(Tween::callback(std::move(fn))); }

Sequence& Sequence::unscaled(bool on) {
    unscaled_ = on;
    return *this;
}

Sequence& Sequence::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

Sequence& Sequence::bindTo(std::weak_ptr<const void> lifetime) {
    lifetime_ = std::move(lifetime);
    bound_ = true;
    return *this;
}

}  // namespace bp
