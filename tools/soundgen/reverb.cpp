// Room and echo: a Schroeder reverb (damped combs into allpasses) and a ping-pong delay.
#include "tools/soundgen/reverb.h"

#include <algorithm>
#include <array>

namespace soundgen {
namespace {

// Mutually prime lengths (in samples at 44.1 kHz) keep the comb echoes from lining up.
constexpr std::array<int, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllpassLengths = {556, 441, 341, 225};
constexpr float kAllpassFeedback = 0.5f;

}  // namespace

Reverb::Reverb(double roomSize, double damping, int spread)
    : feedback_(static_cast<float>(0.7 + 0.28 * roomSize)), damping_(static_cast<float>(0.4 * damping)) {
    for (int length : kCombLengths) combs_.push_back({std::vector<float>(length + spread, 0.0f)});
    for (int length : kAllpassLengths) allpasses_.push_back({std::vector<float>(length + spread, 0.0f)});
}

float Reverb::process(float x) {
    const float input = x * 0.015f;  // the combs add up to a large gain
    float sum = 0.0f;
    for (Comb& c : combs_) {
        const float delayed = c.line[c.pos];
        c.store = delayed * (1.0f - damping_) + c.store * damping_;
        c.line[c.pos] = input + c.store * feedback_;
        c.pos = (c.pos + 1) % c.line.size();
        sum += delayed;
    }
    for (Allpass& a : allpasses_) {
        const float delayed = a.line[a.pos];
        a.line[a.pos] = sum + delayed * kAllpassFeedback;
        sum = delayed - sum;
        a.pos = (a.pos + 1) % a.line.size();
    }
    return sum;
}

PingPongDelay::PingPongDelay(double seconds, double feedback, double damping)
    : left_(std::max<std::size_t>(1, framesFor(seconds)), 0.0f),
      right_(left_.size(), 0.0f),
      feedback_(static_cast<float>(feedback)),
      damping_(static_cast<float>(damping)) {}

StereoFrame PingPongDelay::process(float x) {
    const float outLeft = left_[pos_];
    const float outRight = right_[pos_];
    lowLeft_ += (outLeft - lowLeft_) * (1.0f - damping_);
    lowRight_ += (outRight - lowRight_) * (1.0f - damping_);
    left_[pos_] = x + lowRight_ * feedback_;
    right_[pos_] = lowLeft_ * feedback_;
    pos_ = (pos_ + 1) % left_.size();
    return {outLeft, outRight};
}

}  // namespace soundgen
