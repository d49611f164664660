// Filters: RBJ biquads (low-, high- and band-pass) whose cutoff may move while they run.
#include "tools/soundgen/filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/soundgen/signal.h"

namespace soundgen {

// Filters one sample at a time with a second-order recursion. tune turns cutoff and q into
// coefficients, and process applies them to the last two inputs and outputs. Retuning leaves that
// history alone, so a moving cutoff does not restart the filter.
Biquad::Biquad(FilterKind kind, double hz, double q) : kind_(kind) { tune(hz, q); }

void Biquad::tune(double hz, double q) {
    // The clamp keeps w strictly between 0 and pi, so with a positive q alpha stays positive and
    // the feedback dies away instead of growing.
    const double w = 2.0 * std::numbers::pi * std::clamp(hz, 10.0, kSampleRate * 0.45) / kSampleRate;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    switch (kind_) {
        case FilterKind::Lowpass:
            b0_ = (1.0 - cosw) / 2.0;
            b1_ = 1.0 - cosw;
            b2_ = b0_;
            break;
        case FilterKind::Highpass:
            b0_ = (1.0 + cosw) / 2.0;
            b1_ = -(1.0 + cosw);
            b2_ = b0_;
            break;
        case FilterKind::Bandpass:  // 0 dB at the centre
            b0_ = alpha;
            b1_ = 0.0;
            b2_ = -alpha;
            break;
    }
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2.0 * cosw / a0;
    a2_ = (1.0 - alpha) / a0;
}

float Biquad::process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

}  // namespace soundgen
