// Room and echo: a Schroeder reverb (damped combs into allpasses) and a ping-pong delay, plus
// the runners that feed a buffer through them, wrapping tails round for looping music.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/soundgen/signal.h"

namespace soundgen {

class Reverb {
public:
    // roomSize and damping in [0, 1]; spread offsets the delay lengths so left and right differ.
    Reverb(double roomSize, double damping, int spread);
    float process(float x);

private:
    struct Comb {
        std::vector<float> line;
        std::size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> line;
        std::size_t pos = 0;
    };

    std::vector<Comb> combs_;
    std::vector<Allpass> allpasses_;
    float feedback_;
    float damping_;
};

// Echo that bounces between left and right; each repeat is a little darker than the last.
class PingPongDelay {
public:
    PingPongDelay(double seconds, double feedback, double damping);
    StereoFrame process(float x);

private:
    std::vector<float> left_;
    std::vector<float> right_;
    std::size_t pos_ = 0;
    float feedback_;
    float damping_;
    float lowLeft_ = 0.0f;
    float lowRight_ = 0.0f;
};

// Feeds `in` through a mono-in, stereo-out effect. A circular run first plays the whole buffer
// once to let the effect fill up with the loop's own tail, so the result joins end to start.
template <class Effect>
Stereo runStereoEffect(const Samples& in, bool circular, Effect&& effect) {
    if (circular)
        for (float x : in) effect(x);
    Stereo out{Samples(in.size()), Samples(in.size())};
    for (std::size_t i = 0; i < in.size(); ++i) {
        const StereoFrame f = effect(in[i]);
        out.left[i] = f.left;
        out.right[i] = f.right;
    }
    return out;
}

template <class Effect>
void runMonoEffect(Samples& buffer, bool circular, Effect&& effect) {
    if (circular)
        for (float x : buffer) effect(x);
    for (float& x : buffer) x = effect(x);
}

}  // namespace soundgen
