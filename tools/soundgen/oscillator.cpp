// Oscillators: a band-limited running-phase oscillator and cheap additive sine partials.
#include "tools/soundgen/oscillator.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "tools/soundgen/envelope.h"

namespace soundgen {
namespace {

// Makes tones in two ways. Oscillator::next returns the sample for the current phase and only then
// advances it, so it must be called once per output sample, in playback order. addPartial keeps no
// state between calls: it mixes a sine into a buffer the caller has already sized, turning a
// complex number by a fixed angle each frame.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAttack = 0.001;  // even a zero-crossing start clicks on a high partial

// Smooths the jump of a discontinuous wave over the two samples around it.
double polyBlep(double phase, double step) {
    // Phase counts cycles, so at 441 Hz step is 0.01 and only phases below 0.01 or above 0.99 are
    // corrected.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

float Oscillator::next(double hz) {
    const double step = hz / kSampleRate;
    double value = 0.0;
    switch (wave_) {
        case Wave::Sine:
            value = std::sin(kTwoPi * phase_);
            break;
        case Wave::Triangle:
            value = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
            break;
        case Wave::Saw:
            // At phase 0 the raw saw is -1 and polyBlep is -1, giving 0, the middle of the jump.
            value = 2.0 * phase_ - 1.0 - polyBlep(phase_, step);
            break;
        case Wave::Square: {
            value = phase_ < 0.5 ? 1.0 : -1.0;
            value += polyBlep(phase_, step);
            // The half-cycle shift moves the falling edge to phase 0, where polyBlep expects it.
            value -= polyBlep(std::fmod(phase_ + 0.5, 1.0), step);
            break;
        }
    }
    phase_ += step;
    phase_ -= std::floor(phase_);
    return static_cast<float>(value);
}

void addPartial(Samples& out, double hz, double amplitude, double tau, std::size_t at) {
    if (hz <= 0.0 || hz >= kSampleRate * 0.45) return;
    const double decay = tau > 0.0 ? std::exp(-1.0 / (tau * kSampleRate)) : 1.0;
    const std::complex<double> rotate = std::polar(decay, kTwoPi * hz / kSampleRate);
    std::complex<double> phasor(amplitude, 0.0);
    for (std::size_t i = at; i < out.size(); ++i) {
        out[i] += static_cast<float>(phasor.imag()) * rampIn(timeOf(i - at), kAttack);
        phasor *= rotate;
        // norm is the squared magnitude, so this stops at 1e-7.
        if (std::norm(phasor) < 1e-14) break;
    }
}

}  // namespace soundgen
