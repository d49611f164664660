// Amplitude envelopes: attack-decay-sustain-release with a gate, and edge ramps.
#pragma once

namespace soundgen {

// Linear attack, exponential decay towards the sustain level while the gate is held, then a
// release that reaches exactly zero so a note never ends on a click.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;  // time constant of the decay
    double sustain = 1.0;
    double release = 0.05;

    float at(double t, double gate) const;
    double length(double gate) const { return gate + release; }

private:
    double held(double t) const;
};

// Raised-cosine ramp from 0 at t = 0 to 1 at t = rise.
float rampIn(double t, double rise);

}  // namespace soundgen
