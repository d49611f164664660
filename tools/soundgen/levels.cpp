// Level tools: peak and loudness measures, gain in decibels, edge fades and final levelling.
#include "tools/soundgen/levels.h"

#include <algorithm>
#include <cmath>

#include "tools/soundgen/envelope.h"
#include "tools/soundgen/filter.h"

namespace soundgen {

// Measures buffers and changes them in place, with decibels turned into factors so that -20 dB is
// 0.1. levelEffect ties the tools together: it takes loudness from a filtered copy and the peak
// from the untouched samples, then applies one gain to the whole buffer.
float dbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

float peak(const Samples& samples) {
    float p = 0.0f;
    for (float x : samples) p = std::max(p, std::abs(x));
    return p;
}

double loudestWindowRms(const Samples& samples, double windowSeconds) {
    if (samples.empty()) return 0.0;
    // A buffer shorter than the window is measured whole, and the lower bound of 1 keeps the
    // division below valid.
    const std::size_t window = std::clamp<std::size_t>(framesFor(windowSeconds), 1, samples.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < window; ++i) sum += double(samples[i]) * samples[i];
    double loudest = sum;
    for (std::size_t i = window; i < samples.size(); ++i) {
        // Slides the window by adding the sample that enters and removing the one that leaves, so
        // the cost does not grow with window length.
        sum += double(samples[i]) * samples[i] - double(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return std::sqrt(std::max(loudest, 0.0) / static_cast<double>(window));
}

void scale(Samples& samples, float gain) {
    for (float& x : samples) x *= gain;
}

void fadeEdges(Samples& samples, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double fromStart = timeOf(i);
        // Counted from the last sample, which gets time 0 and so becomes exactly zero whenever
        // there is a fade-out.
        const double toEnd = timeOf(n - 1 - i);
        samples[i] *= rampIn(fromStart, fadeInSeconds) * rampIn(toEnd, fadeOutSeconds);
    }
}

double perceivedLoudness(const Samples& samples) {
    // Ears (and phone speakers) make little of the lowest notes: weigh them down before measuring.
    Biquad lowCut(FilterKind::Highpass, 150.0, 0.5);
    Samples weighted(samples);
    for (float& x : weighted) x = lowCut.process(x);
    return loudestWindowRms(weighted, 0.05);
}

void levelEffect(Samples& samples, double targetRmsDb, double peakCeilingDb) {
    const double loudness = perceivedLoudness(samples);
    const float top = peak(samples);
    // Silence has no level to raise, and either zero would be a divisor below.
    if (loudness <= 0.0 || top <= 0.0f) return;
    // The smaller gain wins: with a target of 0.1, loudness 0.02 asks for 5, but a peak of 0.5
    // under a ceiling of 1.0 allows only 2.
    const double gain = std::min(dbToGain(targetRmsDb) / loudness, double(dbToGain(peakCeilingDb)) / top);
    scale(samples, static_cast<float>(gain));
}

}  // namespace soundgen
