// Easing curves and the punch and jump offset curves used by the tween engine.
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bp {
namespace {

constexpr float kBackOvershoot = 1.70158f;

float outQuad(float t) { return 1 - (1 - t) * (1 - t); }

float outBack(float t) {
    const float u = t - 1;
    return 1 + (kBackOvershoot + 1) * u * u * u + kBackOvershoot * u * u;
}

// Four parabolic arcs, each lower than the last, touching 1 between them.
float outBounce(float t) {
    constexpr float kScale = 7.5625f;
    constexpr float kSpan = 2.75f;
    if (t < 1 / kSpan) return kScale * t * t;
    if (t < 2 / kSpan) {
        t -= 1.5f / kSpan;
        return kScale * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan) {
        t -= 2.25f / kSpan;
        return kScale * t * t + 0.9375f;
    }
    t -= 2.625f / kSpan;
    return kScale * t * t + 0.984375f;
}

}  // namespace

float applyEase(Ease ease, float t) {
    // Exact ends, so a finished tween lands on its target whatever the curve's rounding.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Default: return outQuad(t);
        case Ease::Linear: return t;
        case Ease::OutBack: return outBack(t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InBounce: return 1 - outBounce(1 - t);
    }
    return t;
}

float punchCurve(float t, int vibrato, float elasticity) {
    if (!(t > 0) || t >= 1) return 0;
    const float swings = static_cast<float>(std::max(vibrato, 1));
    const float wave = std::sin(2 * std::numbers::pi_v<float> * swings * t);
    const float backSwing = std::clamp(elasticity, 0.0f, 1.0f);
    return (1 - t) * (wave >= 0 ? wave : wave * backSwing);
}

float jumpCurve(float t, int jumps) {
    if (!(t > 0) || t >= 1) return 0;
    const float hops = t * static_cast<float>(std::max(jumps, 1));
    const float u = hops - std::floor(hops);
    return 4 * u * (1 - u);
}

}  // namespace bp
