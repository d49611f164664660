// Uniform random numbers behind an interface, so games can be replayed from a seed.
#pragma once

#include <cstdint>
#include <random>

namespace bp {

class Random {
public:
    virtual ~Random() = default;
    // Uniform integer in [lo, hiExclusive); returns lo when the range is empty.
    virtual int range(int lo, int hiExclusive) = 0;
    // Uniform float in [0, 1).
    virtual float unit() = 0;
};

// Small, fast generator (xoshiro128**), good enough for gameplay and seedable for tests.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed) { reseed(seed); }

    void reseed(std::uint64_t seed) {
        for (auto& word : state_) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = static_cast<std::uint32_t>(z ^ (z >> 31));
        }
    }

    std::uint32_t next() {
        const std::uint32_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint32_t t = state_[1] << 9;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 11);
        return result;
    }

    int range(int lo, int hiExclusive) override {
        if (hiExclusive <= lo) return lo;
        const auto span = static_cast<std::uint64_t>(hiExclusive - lo);
        return lo + static_cast<int>((static_cast<std::uint64_t>(next()) * span) >> 32);
    }

    float unit() override { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

private:
    static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    std::uint32_t state_[4]{};
};

// A seed from the OS entropy source, for normal play.
inline std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace bp
