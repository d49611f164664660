// Mixing: a mono track that sounds are added into (wrapping round for loops) and a pan law.
#pragma once

#include <cstddef>

#include "tools/soundgen/signal.h"

namespace soundgen {

// Adds sound into out from frame `at` on; whatever would land past the end is dropped.
void mixInto(Samples& out, const Samples& sound, std::size_t at, float gain = 1.0f);

class Track {
public:
    // A circular track is one loop long: whatever rings past the end sounds again from the start.
    Track(std::size_t frames, bool circular) : samples_(frames, 0.0f), circular_(circular) {}

    void add(const Samples& sound, std::size_t at, float gain);
    bool circular() const { return circular_; }
    const Samples& samples() const { return samples_; }
    Samples& samples() { return samples_; }

private:
    Samples samples_;
    bool circular_;
};

// Equal-power pan: -1 is hard left, 0 the middle, +1 hard right.
StereoFrame panGains(float pan);

}  // namespace soundgen
