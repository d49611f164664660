// The table of sound effects: one recipe per "SE/" name, and the finishing that levels them all.
#include "tools/soundgen/effects.h"

#include <array>
#include <cmath>
#include <numbers>

#include "tools/soundgen/envelope.h"
#include "tools/soundgen/filter.h"
#include "tools/soundgen/instruments.h"
#include "tools/soundgen/levels.h"
#include "tools/soundgen/mixer.h"
#include "tools/soundgen/oscillator.h"
#include "tools/soundgen/voice.h"

namespace soundgen {
namespace {

// Builds the mono sound effects from chirps, instrument notes, filtered noise and creature voices.
// effectTable pairs each name with a recipe function that returns raw samples, and renderEffect
// runs it and then filters, fades and levels the result. Recipes thus only need to balance their
// own layers, not set a final loudness. The noise is seeded from the effect's name, so a rename
// changes any sound that uses noise.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kLoudnessDb = -12.0;
constexpr double kPeakCeilingDb = -3.0;

// A sine whose pitch slides from hzFrom towards hzTo and may wobble like a spring.
struct Chirp {
    double start = 0.0;
    double hzFrom = 440.0;
    double hzTo = 440.0;
    double glide = 0.02;  // time constant of the slide
    double tau = 0.05;    // time constant of the fade
    double amplitude = 1.0;
    double attack = 0.002;
    // Strength of the octave above, relative to the main tone.
    double secondHarmonic = 0.0;
    double wobbleHz = 0.0;
    // Largest swing as a share of the pitch: 0.18 means up to 18 percent either way, shrinking
    // with wobbleTau.
    double wobbleDepth = 0.0;
    double wobbleTau = 0.1;
};

// Adds to what is already in the buffer, so layers can be stacked, and runs to its end: the
// buffer's length, not a field, decides where the tail is cut.
void addChirp(Samples& out, const Chirp& c) {
    double phase = 0.0;
    for (std::size_t i = framesFor(c.start); i < out.size(); ++i) {
        const double t = timeOf(i) - c.start;
        const double wobble = 1.0 + c.wobbleDepth * std::exp(-t / c.wobbleTau) * std::sin(kTwoPi * c.wobbleHz * t);
        // The gap to hzTo shrinks to about 37 percent in each glide period. From 1100 to 700 Hz
        // with a glide of 0.012, the pitch after 12 ms is about 700 + 400 * 0.37 = 847 Hz.
        const double hz = (c.hzTo + (c.hzFrom - c.hzTo) * std::exp(-t / c.glide)) * wobble;
        // The phase is summed sample by sample because the pitch keeps changing; computing it as
        // hz times t would bend the pitch wrongly.
        phase += kTwoPi * hz / kSampleRate;
        const double tone = std::sin(phase) + c.secondHarmonic * std::sin(2.0 * phase);
        out[i] += static_cast<float>(tone * c.amplitude * rampIn(t, c.attack) * std::exp(-t / c.tau));
    }
}

void addNote(Samples& out, Instrument instrument, double start, double midi, float velocity, Noise& noise) {
    mixInto(out, playNote(instrument, {midiToHz(midi), 0.1, velocity}, noise), framesFor(start));
}

// With a fade constant of 18 ms, only about 1 percent of the level is left when the 80 ms buffer
// ends.
Samples button(Noise&) {
    Samples out(framesFor(0.08), 0.0f);
    addChirp(out, {.hzFrom = 1100, .hzTo = 700, .glide = 0.012, .tau = 0.018, .secondHarmonic = 0.15});
    return out;
}

// A rush of air: white noise through a band that climbs while the loudness swells and dies away.
// The sine shape is zero at both ends, so the noise starts and stops without a click.
Samples flick(Noise& noise) {
    const double length = 0.24;
    Samples out(framesFor(length), 0.0f);
    Biquad air(FilterKind::Bandpass, 500.0, 1.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double u = timeOf(i) / length;
        // The centre rises by equal ratios, from 500 Hz through about 1183 Hz halfway to 2800 Hz.
        // Retuning the same filter keeps its state, so the sweep stays continuous.
        air.tune(500.0 * std::pow(5.6, u), 1.0);
        out[i] = static_cast<float>(air.process(noise.white()) * std::pow(std::sin(std::numbers::pi * u), 1.5));
    }
    return out;
}

Samples gan(Noise& noise) {
    Samples out(framesFor(0.35), 0.0f);
    addChirp(out, {.hzFrom = 420, .hzTo = 950, .glide = 0.015, .tau = 0.05, .amplitude = 0.8});
    addNote(out, Instrument::Kalimba, 0.012, 91, 0.6f, noise);  // G6 plink on top of the pop
    return out;
}

Samples maxRank(Noise& noise) {
    Samples out(framesFor(0.85), 0.0f);
    static constexpr std::array<int, 7> kRun = {84, 86, 88, 91, 93, 96, 100};  // C6 pentatonic up to E7
    // The bells start 50 ms apart, the last at 0.3 s, and grow from a velocity of 0.5 to 0.92.
    for (std::size_t i = 0; i < kRun.size(); ++i)
        addNote(out, Instrument::Bell, 0.05 * static_cast<double>(i), kRun[i], 0.5f + 0.07f * static_cast<float>(i),
                noise);
    for (int sparkle = 0; sparkle < 10; ++sparkle) {
        // Time and pitch are drawn in separate statements, which fixes the order of the draws and
        // so keeps the sound repeatable.
        const double at = 0.1 + 0.45 * noise.unit();
        const double hz = 5000.0 + 4000.0 * noise.unit();
        addPartial(out, hz, 0.3, 0.03, framesFor(at));
    }
    return out;
}

// A sine dropping from 280 towards 110 Hz gives the body; the low-passed noise fades with a 10 ms
// constant, so it only colours the impact.
Samples tyakuti(Noise& noise) {
    Samples out(framesFor(0.18), 0.0f);
    addChirp(out, {.hzFrom = 280, .hzTo = 110, .glide = 0.02, .tau = 0.045});
    Biquad thud(FilterKind::Lowpass, 500.0);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += static_cast<float>(thud.process(noise.white()) * 0.4 * std::exp(-timeOf(i) / 0.01));
    return out;
}

// Two square-wave notes, the second a fourth lower. The first is held for 85 ms and the second
// starts at 100 ms.
Samples cancel(Noise&) {
    Samples out(framesFor(0.25), 0.0f);
    const Adsr envelope{0.004, 0.2, 0.7, 0.03};
    struct Blip {
        double start;
        double length;
        double hz;
    };
    for (const Blip& b : {Blip{0.0, 0.085, 311.1}, Blip{0.1, 0.12, 233.1}}) {
        // The oscillator and filter are made anew for each blip, so the second does not start from
        // the first one's state.
        Oscillator reed(Wave::Square);
        Biquad soften(FilterKind::Lowpass, 1400.0);
        const std::size_t first = framesFor(b.start);
        // Runs past the blip's length to the buffer's end, leaving it to the envelope to silence
        // the note after its release.
        for (std::size_t i = first; i < out.size(); ++i) {
            const double t = timeOf(i - first);
            out[i] += soften.process(reed.next(b.hz)) * 0.5f * envelope.at(t, b.length);
        }
    }
    return out;
}

Samples getnigiri(Noise& noise) {
    Samples out(framesFor(0.8), 0.0f);
    addNote(out, Instrument::Bell, 0.0, 79, 0.7f, noise);  // G5, then up a sixth to E6
    addNote(out, Instrument::Bell, 0.11, 88, 1.0f, noise);
    return out;
}

// The slide is mostly over after 0.04 s while the 13 Hz wobble fades with 0.18 s, so the pitch
// still swings around 340 Hz after it has arrived.
Samples puyon(Noise&) {
    Samples out(framesFor(0.5), 0.0f);
    addChirp(out, {.hzFrom = 150,
                   .hzTo = 340,
                   .glide = 0.04,
                   .tau = 0.16,
                   .attack = 0.005,
                   .secondHarmonic = 0.25,
                   .wobbleHz = 13,
                   .wobbleDepth = 0.18,
                   .wobbleTau = 0.18});
    return out;
}

// One coin: a short metallic ping of inharmonic partials and a tiny click.
void addCoin(Samples& out, double start, double hz, double tau, Noise& noise) {
    const std::size_t at = framesFor(start);
    // The higher the partial, the weaker and shorter it is: with tau 0.12 the four fade with 0.12,
    // 0.084, 0.06 and 0.036 s. The ratios are not whole numbers, which makes the ping metallic.
    addPartial(out, hz, 1.0, tau, at);
    addPartial(out, hz * 2.32, 0.5, tau * 0.7, at);
    addPartial(out, hz * 3.93, 0.3, tau * 0.5, at);
    addPartial(out, hz * 5.1, 0.2, tau * 0.3, at);
    Biquad click(FilterKind::Highpass, 4000.0);
    // The click lasts 10 ms at most, and the first bound stops it at the end of the buffer.
    for (std::size_t i = at; i < out.size() && i < at + framesFor(0.01); ++i)
        out[i] += static_cast<float>(click.process(noise.white()) * 0.3 * std::exp(-timeOf(i - at) / 0.002));
}

// Each coin is higher and rings longer than the one before; the last has 0.45 s of buffer left to
// fade in.
Samples money(Noise& noise) {
    Samples out(framesFor(0.6), 0.0f);
    addCoin(out, 0.0, 2350.0, 0.12, noise);
    addCoin(out, 0.075, 2800.0, 0.16, noise);
    addCoin(out, 0.15, 3150.0, 0.25, noise);
    return out;
}

// Two growling cries that fall in pitch, 40 ms apart, the second longer and ending lower. The
// unused Noise parameter keeps the signature the table expects.
Samples bobblepipIkari(Noise&) {
    return creatureVoice({{.start = 0.0, .length = 0.17, .hzFrom = 430, .hzTo = 340, .formant1 = 450, .formant2 = 900,
                           .growl = 0.6},
                          {.start = 0.21, .length = 0.24, .hzFrom = 450, .hzTo = 300, .formant1 = 450,
                           .formant2 = 900, .growl = 0.7}},
                         0.5);
}

// Two short cries that rise by 80 Hz each, the second starting 20 Hz above the first.
Samples bobblepipHunhun(Noise&) {
    return creatureVoice({{.start = 0.0, .length = 0.15, .hzFrom = 420, .hzTo = 500, .formant1 = 300, .formant2 = 1600},
                          {.start = 0.2, .length = 0.17, .hzFrom = 440, .hzTo = 520, .formant1 = 300,
                           .formant2 = 1600}},
                         0.42);
}

Samples bobblepipGrad(Noise&) {
    return creatureVoice({{.start = 0.0, .length = 0.38, .hzFrom = 600, .hzTo = 1050, .formant1 = 350,
                           .formant2 = 2300, .vibrato = 0.025}},
                         0.45);
}

}  // namespace

// The table is static and handed out by reference because assetTable's render functions keep
// references to its entries; a table returned by value would leave them dangling.
const std::vector<EffectRecipe>& effectTable() {
    static const std::vector<EffectRecipe> table = {
        {"button", button},
        {"flick", flick},
        {"gan", gan},
        {"max", maxRank},
        {"tyakuti", tyakuti},
        {"cancel", cancel},
        {"getnigiri", getnigiri},
        {"puyon", puyon},
        {"money", money},
        {"bobblepip_ikari", bobblepipIkari},
        {"bobblepip_hunhun", bobblepipHunhun},
        {"bobblepip_grad", bobblepipGrad},
    };
    return table;
}

std::uint32_t seedFor(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    // The cast gives bytes above 127 the same value whether char is signed or not, and the
    // unsigned product wraps by definition, so a name gives the same seed on every platform.
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The order matters: the filter can leave the ends away from zero, so the fades follow it, and
// levelling comes last because both steps change the loudness.
Sound renderEffect(const EffectRecipe& recipe) {
    Noise noise(seedFor(recipe.name));
    Samples samples = recipe.render(noise);
    Biquad dcBlock(FilterKind::Highpass, 30.0);
    for (float& x : samples) x = dcBlock.process(x);
    fadeEdges(samples, 0.002, 0.02);
    levelEffect(samples, kLoudnessDb, kPeakCeilingDb);
    return {1, std::move(samples)};
}

}  // namespace soundgen
