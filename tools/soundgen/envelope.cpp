// Amplitude envelopes: attack-decay-sustain-release with a gate, and edge ramps.
#include "tools/soundgen/envelope.h"

#include <cmath>
#include <numbers>

namespace soundgen {

// Gives gain as a pure function of time, with no running state; the release starts from
// held(gate), so a gate that closes mid-attack falls from the level reached there, without a jump.
double Adsr::held(double t) const {
    if (t < attack) return t / attack;
    return sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
}

float Adsr::at(double t, double gate) const {
    if (t < 0.0) return 0.0f;
    if (t < gate) return static_cast<float>(held(t));
    const double u = (t - gate) / release;
    if (u >= 1.0) return 0.0f;
    const double fall = 1.0 - u;
    return static_cast<float>(held(gate) * fall * fall * fall);
}

float rampIn(double t, double rise) {
    // Testing this before dividing lets a rise of 0 mean full gain from t = 0.
    if (t >= rise) return 1.0f;
    if (t <= 0.0) return 0.0f;
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / rise));
}

}  // namespace soundgen
