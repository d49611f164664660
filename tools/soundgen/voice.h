// The Bobblepip's little voice: pitched syllables shaped by two vowel formants.
#pragma once

#include <vector>

#include "tools/soundgen/signal.h"

namespace soundgen {

struct Syllable {
    double start = 0.0;
    double length = 0.2;
    double hzFrom = 400.0;
    double hzTo = 400.0;
    double formant1 = 400.0;  // vowel colour: the two lowest resonances of the mouth
    double formant2 = 1200.0;
    double growl = 0.0;    // 0..1, a rough flutter for grumbling
    double vibrato = 0.0;  // relative pitch swing, e.g. 0.03
};

Samples creatureVoice(const std::vector<Syllable>& syllables, double totalSeconds);

}  // namespace soundgen
