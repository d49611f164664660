// The band: tuned voices (marimba, kalimba, koto, bell, pad, bass) and soft drums.
#include "tools/soundgen/instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/soundgen/envelope.h"
#include "tools/soundgen/filter.h"
#include "tools/soundgen/levels.h"
#include "tools/soundgen/oscillator.h"

namespace soundgen {
namespace {

// Renders one note or drum hit per call into a new buffer, with playNote and hitDrum choosing the
// voice. Marimba, kalimba and bell sum partials, koto feeds noise through a delay loop, pad
// filters three oscillators, bass shapes three harmonics, and the drums mix or filter noise under
// fast decays. Koto and the drums draw from the caller's Noise, so adding or reordering such calls
// changes the random values later ones get. Each voice applies velocity itself and brings its own
// tail down to silence.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct PartialShape {
    double ratio;
    double amplitude;
    double tauScale;  // fraction of the fundamental's ring time
};

// Lower notes ring longer, like real bars and tines.
double ringTime(double hz, double atA4, double lowest, double longest) {
    // The square root halves the ring over two octaves: the marimba's 0.45 s at 440 Hz becomes
    // 0.225 s at 1760 Hz, and 0.9 s at 110 Hz, which is also its ceiling.
    return std::clamp(atA4 * std::sqrt(440.0 / hz), lowest, longest);
}

// Every note buffer ends in silence even when its ring is cut short.
void fadeOutTail(Samples& out) { fadeEdges(out, 0.0, 0.03); }

Samples struck(const NoteSpec& note, double tau, const auto& partials) {
    // The buffer lasts five ring times but at most 3 s, and note.seconds plays no part. A marimba
    // at 440 Hz gets 2.25 s; a bell there would get 5.5 s and is cut to 3 s, which is why the tail
    // needs its fade.
    Samples out(framesFor(std::min(5.0 * tau, 3.0)), 0.0f);
    for (const PartialShape& p : partials)
        addPartial(out, note.hz * p.ratio, p.amplitude * note.velocity, tau * p.tauScale);
    fadeOutTail(out);
    return out;
}

Samples marimba(const NoteSpec& note) {
    // The upper partials get 0.18 and 0.05 of the ring time, so they colour the strike and leave
    // the fundamental to sound on alone.
    static constexpr std::array<PartialShape, 3> kBar = {{{1.0, 1.0, 1.0}, {3.93, 0.22, 0.18}, {9.2, 0.06, 0.05}}};
    return struck(note, ringTime(note.hz, 0.45, 0.12, 0.9), kBar);
}

Samples kalimba(const NoteSpec& note) {
    static constexpr std::array<PartialShape, 3> kTine = {{{1.0, 1.0, 1.0}, {6.1, 0.18, 0.05}, {2.0, 0.05, 0.4}}};
    return struck(note, ringTime(note.hz, 0.8, 0.25, 1.4), kTine);
}

// At 440 Hz the twin lies 1.54 Hz higher, so the pair swells and thins about every 0.65 s. Both
// have the same ring time, which keeps the shimmer going to the end.
Samples bell(const NoteSpec& note) {
    // The slightly detuned twin of the fundamental gives the slow shimmer of a real bell.
    static constexpr std::array<PartialShape, 6> kBell = {{{1.0, 0.7, 1.0},
                                                           {1.0035, 0.3, 1.0},
                                                           {2.0, 0.25, 0.45},
                                                           {3.0, 0.08, 0.25},
                                                           {4.16, 0.1, 0.12},
                                                           {5.43, 0.05, 0.06}}};
    return struck(note, ringTime(note.hz, 1.1, 0.4, 1.6), kBell);
}

// Plucked string (Karplus-Strong): a noise burst circulates in a delay one period long and the
// averaging in the loop mellows it, as a koto string does after the pick.
Samples koto(const NoteSpec& note, Noise& noise) {
    const double period = kSampleRate / note.hz - 0.5;  // the averaging adds half a sample
    const auto burst = static_cast<std::size_t>(period);
    const double tau = ringTime(note.hz, 1.2, 0.5, 2.5);
    // Loss per trip round the loop: tau seconds hold tau * kSampleRate / period trips, and
    // together they multiply to 1/e whatever the pitch.
    const double loss = std::exp(-period / (tau * kSampleRate));
    // The extra 0.6 s is the ring after the note is let go, so a 0.25 s note fills 0.85 s and
    // anything under 0.2 s fills 0.8 s.
    Samples out(framesFor(std::max(note.seconds, 0.2) + 0.6), 0.0f);

    Samples excitation(burst + 1, 0.0f);
    float smoothed = 0.0f;
    for (float& x : excitation) {
        // A one-pole low-pass whose coefficient grows with velocity, 0.55 at half and 0.75 at
        // full, so harder plucks are brighter as well as louder.
        smoothed += (noise.white() - smoothed) * (0.35f + 0.4f * note.velocity);
        x = smoothed;
    }
    const auto pick = static_cast<std::size_t>(period * 0.18);  // plucked near the bridge: twangy
    // Reads the output between two samples, since the period is rarely whole; rounding it would
    // put high notes out of tune. Times before the start count as silence. With a period above 1,
    // out[i + 1] lies before the sample being computed, so only finished values are read.
    auto history = [&](double position) {
        if (position < 0.0) return 0.0;
        const auto i = static_cast<std::size_t>(position);
        const double frac = position - static_cast<double>(i);
        return out[i] * (1.0 - frac) + out[i + 1] * frac;
    };
    for (std::size_t n = 0; n < out.size(); ++n) {
        double x = 0.0;
        // Subtracting the burst delayed by 18% of a period thins the harmonics that fit whole
        // cycles into that delay, as the plucking point does on a string.
        if (n < excitation.size()) x = excitation[n] - (n >= pick ? excitation[n - pick] : 0.0f);
        const double back = static_cast<double>(n) - period;
        // Each output feeds later ones, so samples must be computed in order. Averaging two
        // neighbours weakens high frequencies more on every trip, while loss acts on all alike.
        out[n] = static_cast<float>(x * 0.5 * note.velocity + loss * 0.5 * (history(back) + history(back - 1.0)));
    }
    // The loop damps low frequencies least, so an offset left by the burst would last as long as
    // the note. The cut comes before the fade so that the buffer still ends at zero.
    Biquad lowCut(FilterKind::Highpass, 50.0);
    for (float& x : out) x = lowCut.process(x);
    fadeEdges(out, 0.0, 0.15);  // the player's hand settles on the string
    return out;
}

Samples pad(const NoteSpec& note) {
    // A note held for less than the 0.4 s attack never reaches full level: at 0.1 s it releases
    // from a quarter.
    const Adsr envelope{0.4, 0.8, 0.75, 0.9};
    Samples out(framesFor(envelope.length(note.seconds)), 0.0f);
    // A frequency ratio, about 1.004, despite the name. One saw goes up by it and the other down,
    // 14 cents apart, so they beat slowly around the centred triangle.
    const double cents = std::pow(2.0, 7.0 / 1200.0);
    std::array<Oscillator, 3> voices = {Oscillator(Wave::Saw, 0.0), Oscillator(Wave::Saw, 0.33),
                                        Oscillator(Wave::Triangle, 0.66)};
    // The cutoff follows the pitch at four times its frequency until 550 Hz, where the 2200 Hz
    // limit takes over and higher notes get duller.
    Biquad warmth(FilterKind::Lowpass, std::min(note.hz * 4.0, 2200.0), 0.6);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float raw = voices[0].next(note.hz * cents) + voices[1].next(note.hz / cents) + voices[2].next(note.hz);
        out[i] = warmth.process(raw / 3.0f) * envelope.at(timeOf(i), note.seconds) * note.velocity;
    }
    return out;
}

Samples bass(const NoteSpec& note) {
    const Adsr envelope{0.006, 0.35, 0.45, 0.08};
    Samples out(framesFor(envelope.length(note.seconds)), 0.0f);
    addPartial(out, note.hz, 1.0, 0.0);
    addPartial(out, note.hz * 2.0, 0.3, 0.0);
    addPartial(out, note.hz * 3.0, 0.1, 0.0);
    // The envelope multiplies the finished sum, so the three harmonics rise and fall together. Its
    // release reaches zero where the buffer ends, so no tail fade is needed.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] *= envelope.at(timeOf(i), note.seconds) * note.velocity;
    return out;
}

// A skin drum: the pitch drops quickly after the hit, with a short breath of filtered noise.
Samples taiko(float velocity, Noise& noise, double hz, double tau) {
    // After three time constants about 5% of the body is left, so the closing fade has to remove
    // it.
    Samples out(framesFor(3.0 * tau), 0.0f);
    Biquad skin(FilterKind::Lowpass, 700.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // Phase is accumulated because the pitch moves; multiplying the current pitch by t would
        // bend it wrongly. A 68 Hz drum starts near 150 Hz and is within 2 Hz of its resting pitch
        // after 0.1 s.
        phase += kTwoPi * hz * (1.0 + 1.2 * std::exp(-t / 0.025)) / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t / tau);
        const double hiss = skin.process(noise.white()) * 0.35 * std::exp(-t / 0.025);
        out[i] = static_cast<float>((body + hiss) * velocity * rampIn(t, 0.002));
    }
    fadeOutTail(out);
    return out;
}

Samples wood(float velocity, Noise& noise) {
    Samples out(framesFor(0.15), 0.0f);
    addPartial(out, 1300.0, 1.0, 0.03);
    addPartial(out, 2650.0, 0.45, 0.015);
    addPartial(out, 4100.0, 0.2, 0.008);
    Biquad tick(FilterKind::Bandpass, 3000.0, 1.5);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // The partials went in without velocity, so it is applied here once, to tones and tick
        // together. The 0.8 ms ramp takes the edge off the noise but keeps the attack hard.
        out[i] = static_cast<float>((out[i] + tick.process(noise.white()) * 0.3 * std::exp(-t / 0.003)) * velocity *
                                    rampIn(t, 0.0008));
    }
    fadeOutTail(out);
    return out;
}

Samples shaker(float velocity, Noise& noise) {
    Samples out(framesFor(0.15), 0.0f);
    Biquad beads(FilterKind::Bandpass, 8000.0, 0.9);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // The 6 ms rise is far slower than the wood click's, which makes this a swish and not a
        // tap.
        out[i] = static_cast<float>(beads.process(noise.white()) * velocity * rampIn(t, 0.006) * std::exp(-t / 0.035));
    }
    fadeOutTail(out);
    return out;
}

}  // namespace

Samples playNote(Instrument instrument, const NoteSpec& note, Noise& noise) {
    switch (instrument) {
        case Instrument::Marimba: return marimba(note);
        case Instrument::Kalimba: return kalimba(note);
        case Instrument::Koto: return koto(note, noise);
        case Instrument::Bell: return bell(note);
        case Instrument::Pad: return pad(note);
        case Instrument::Bass: return bass(note);
    }
    // Reached only by a value outside the enum, which yields an empty buffer.
    return {};
}

Samples hitDrum(Drum drum, float velocity, Noise& noise) {
    switch (drum) {
        // Both taikos share one model and differ only in resting pitch and decay, so a change to
        // taiko alters both.
        case Drum::Taiko: return taiko(velocity, noise, 68.0, 0.3);
        case Drum::SmallTaiko: return taiko(velocity, noise, 115.0, 0.14);
        case Drum::Wood: return wood(velocity, noise);
        case Drum::Shaker: return shaker(velocity, noise);
    }
    return {};
}

}  // namespace soundgen
