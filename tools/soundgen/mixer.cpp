// Mixing: a mono track that sounds are added into (wrapping round for loops) and a pan law.
#include "tools/soundgen/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

void mixInto(Samples& out, const Samples& sound, std::size_t at, float gain) {
    for (std::size_t i = 0; i < sound.size() && at + i < out.size(); ++i) out[at + i] += sound[i] * gain;
}

void Track::add(const Samples& sound, std::size_t at, float gain) {
    const std::size_t length = samples_.size();
    if (!circular_ || length == 0) {
        mixInto(samples_, sound, at, gain);
        return;
    }
    for (std::size_t i = 0; i < sound.size(); ++i) samples_[(at + i) % length] += sound[i] * gain;
}

StereoFrame panGains(float pan) {
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

}  // namespace soundgen
