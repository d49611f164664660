// Sample buffers shared by the synthesis toolkit: the rate, mono and stereo buffers, finished sounds.
#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

struct Stereo {
    Samples left;
    Samples right;
};

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

// A finished sound ready to be written: interleaved samples, nominally in [-1, 1].
struct Sound {
    int channels = 1;
    Samples interleaved;

    std::size_t frames() const { return interleaved.size() / static_cast<std::size_t>(channels); }
    double seconds() const { return static_cast<double>(frames()) / kSampleRate; }
};

inline std::size_t framesFor(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(seconds * kSampleRate + 0.5);
}

inline double timeOf(std::size_t frame) { return static_cast<double>(frame) / kSampleRate; }

}  // namespace soundgen
