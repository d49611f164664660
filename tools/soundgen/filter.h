// Filters: RBJ biquads (low-, high- and band-pass) whose cutoff may move while they run.
#pragma once

namespace soundgen {

enum class FilterKind { Lowpass, Highpass, Bandpass };

class Biquad {
public:
    Biquad(FilterKind kind, double hz, double q = 0.7071);
    void tune(double hz, double q);
    float process(float x);

private:
    FilterKind kind_;
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

}  // namespace soundgen
