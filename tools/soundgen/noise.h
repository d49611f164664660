// Seeded white noise, so every generated file is the same on every build.
#pragma once

#include <cstdint>

namespace soundgen {

class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}

    // Uniform in [-1, 1).
    float white() { return static_cast<float>(next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

private:
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    std::uint32_t state_;
};

}  // namespace soundgen
