// The Bobblepip's little voice: pitched syllables shaped by two vowel formants.
#include "tools/soundgen/voice.h"

#include <cmath>
#include <numbers>

#include "tools/soundgen/envelope.h"
#include "tools/soundgen/filter.h"
#include "tools/soundgen/oscillator.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void sing(Samples& out, const Syllable& s) {
    Oscillator glottis(Wave::Saw);
    Biquad mouth1(FilterKind::Bandpass, s.formant1, 5.0);
    Biquad mouth2(FilterKind::Bandpass, s.formant2, 8.0);
    Biquad body(FilterKind::Lowpass, 1200.0);
    Biquad soften(FilterKind::Lowpass, 3500.0);  // a raw saw buzzes; a small creature coos
    const std::size_t first = framesFor(s.start);
    const std::size_t count = framesFor(s.length);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = timeOf(i);
        const double u = t / s.length;
        // Pitch moves quickly at first and settles, as a voice does.
        const double hz = s.hzFrom * std::pow(s.hzTo / s.hzFrom, std::sqrt(u)) *
                          (1.0 + s.vibrato * std::sin(kTwoPi * 7.0 * t));
        const float source = soften.process(glottis.next(hz));
        const double flutter = 1.0 - s.growl * 0.5 * (1.0 + std::sin(kTwoPi * 28.0 * t));
        const double shape = rampIn(t, 0.012) * rampIn(s.length - t, 0.04);
        const double voiced = mouth1.process(source) + 0.6 * mouth2.process(source) + 0.15 * body.process(source);
        out[first + i] += static_cast<float>(voiced * flutter * shape);
    }
}

}  // namespace

Samples creatureVoice(const std::vector<Syllable>& syllables, double totalSeconds) {
    Samples out(framesFor(totalSeconds), 0.0f);
    for (const Syllable& s : syllables) sing(out, s);
    return out;
}

}  // namespace soundgen
