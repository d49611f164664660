// Oscillators: a band-limited running-phase oscillator and cheap additive sine partials.
#pragma once

#include "tools/soundgen/signal.h"

namespace soundgen {

enum class Wave { Sine, Triangle, Saw, Square };

double midiToHz(double midi);

// Keeps its phase between samples, so the pitch may glide freely; saw and square use polyBLEP
// corrections to keep aliasing out of the high notes.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double phase = 0.0) : wave_(wave), phase_(phase) {}
    float next(double hz);

private:
    Wave wave_;
    double phase_;
};

// Adds amplitude * sin(2 pi hz t) * exp(-t / tau) into out from frame `at` on, faded in over a
// millisecond. A rotating phasor replaces per-sample sin calls; a tau of 0 or less means no decay.
void addPartial(Samples& out, double hz, double amplitude, double tau, std::size_t at = 0);

}  // namespace soundgen
