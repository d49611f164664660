// Songs: parts written in the score notation, played by the band, mixed with pan, room and echo.
#include "tools/soundgen/arrangement.h"

#include <cmath>
#include <stdexcept>

#include "tools/soundgen/filter.h"
#include "tools/soundgen/levels.h"
#include "tools/soundgen/mixer.h"
#include "tools/soundgen/notation.h"
#include "tools/soundgen/oscillator.h"
#include "tools/soundgen/reverb.h"

namespace soundgen {
namespace {

// Renders a song in three stages: playParts turns the scores into sounds on four tracks,
// Buses::mix adds the room and echo to the dry sides, and master filters, levels and interleaves
// the result. The song's loops flag becomes the circular flag that every stage follows. All voices
// draw from one Noise in part and note order, so adding or moving a part also changes the random
// values later ones get.
constexpr double kPeakDb = -3.0;
constexpr double kEndFadeSeconds = 0.3;

// The dry left and right mix plus the two effect sends every voice feeds.
class Buses {
public:
    // All four tracks share one length and one wrap mode; mix relies on this when it adds them
    // index by index and asks only left_ whether it is circular.
    Buses(std::size_t frames, bool circular)
        : left_(frames, circular), right_(frames, circular), room_(frames, circular), echo_(frames, circular) {}

    // The sends are mono, taken after the gain but before the pan. A gain of 0.5 with a reverb of
    // 0.2 feeds the room at 0.1.
    void add(const Samples& sound, std::size_t at, float gain, float pan, float reverb, float echo) {
        const StereoFrame side = panGains(pan);
        left_.add(sound, at, gain * side.left);
        right_.add(sound, at, gain * side.right);
        if (reverb > 0.0f) room_.add(sound, at, gain * reverb);
        if (echo > 0.0f) echo_.add(sound, at, gain * echo);
    }

    Stereo mix(const Song& song) const {
        const bool circular = left_.circular();
        const double beatSeconds = 60.0 / song.bpm;
        // The delay follows the tempo: 0.75 beats at 100 bpm is 0.75 * 0.6 = 0.45 seconds.
        PingPongDelay delay(song.echoBeats * beatSeconds, song.echoFeedback, 0.3);
        const Stereo echoed = runStereoEffect(echo_.samples(), circular, [&](float x) { return delay.process(x); });
        // Both sides hear the same mono send, so the differing last argument is all that sets the
        // left room apart from the right.
        Reverb roomLeft(0.78, 0.45, 0);
        Reverb roomRight(0.78, 0.45, 23);
        const Stereo wet = runStereoEffect(room_.samples(), circular, [&](float x) {
            return StereoFrame{roomLeft.process(x), roomRight.process(x)};
        });
        Stereo out{left_.samples(), right_.samples()};
        const float roomGain = 3.0f * song.roomLevel;
        for (std::size_t i = 0; i < out.left.size(); ++i) {
            out.left[i] += wet.left[i] * roomGain + echoed.left[i];
            out.right[i] += wet.right[i] * roomGain + echoed.right[i];
        }
        return out;
    }

private:
    Track left_;
    Track right_;
    Track room_;
    Track echo_;
};

// 128 steps of 0.5 beats fill 16 bars of 4; 127 steps make 63.5 beats and throw. The tolerance
// allows for step lengths that binary fractions cannot hold exactly.
void requireLength(int steps, double stepBeats, const Song& song, const std::string& score) {
    const double beats = steps * stepBeats;
    if (std::abs(beats - song.bars * song.beatsPerBar) > 1e-9)
        throw std::invalid_argument("score of " + std::to_string(beats) + " beats in a song of " +
                                    std::to_string(song.bars * song.beatsPerBar) + ": " + score.substr(0, 60));
}

// Notes on the beat a little stronger than those between, and never two quite alike.
float velocityAt(int step, double stepBeats, Noise& noise) {
    // With half-beat steps, step 2 is beat 1 and gets the full weight, while step 3 is beat 1.5
    // and gets 0.86.
    const double beat = step * stepBeats;
    const bool onBeat = std::abs(beat - std::round(beat)) < 1e-9;
    return (onBeat ? 1.0f : 0.86f) * (0.93f + 0.07f * noise.unit());
}

void playParts(const Song& song, Buses& buses, Noise& noise) {
    const double beatSeconds = 60.0 / song.bpm;
    for (const Part& part : song.parts) {
        const Melody melody = parseMelody(part.score);
        requireLength(melody.steps, part.stepBeats, song, part.score);
        const double stepSeconds = part.stepBeats * beatSeconds;
        for (const NoteEvent& n : melody.notes) {
            const NoteSpec note{midiToHz(n.midi + part.transpose), n.length * stepSeconds, velocityAt(n.step, part.stepBeats, noise)};
            // Each start is worked out from the step number, not by adding up lengths, so rounding
            // to whole frames does not build up over the song.
            buses.add(playNote(part.instrument, note, noise), framesFor(n.step * stepSeconds), part.gain, part.pan,
                      part.reverb, part.echo);
        }
    }
    for (const DrumPart& part : song.drums) {
        const DrumLine line = parseDrums(part.score);
        requireLength(line.steps, part.stepBeats, song, part.score);
        const double stepSeconds = part.stepBeats * beatSeconds;
        for (const DrumEvent& hit : line.hits) {
            // The strength written in the score is scaled by the same beat accent as the melody
            // notes.
            const float velocity = hit.velocity * velocityAt(hit.step, part.stepBeats, noise);
            buses.add(hitDrum(hit.drum, velocity, noise), framesFor(hit.step * stepSeconds), part.gain, part.pan,
                      part.reverb, 0.0f);
        }
    }
}

// Levelling comes last because the filter and the fade both change the peak.
Sound master(Stereo mix, bool circular) {
    for (Samples* channel : {&mix.left, &mix.right}) {
        // A new filter for each channel, so that the left side's state does not leak into the
        // right.
        Biquad dcBlock(FilterKind::Highpass, 25.0);
        runMonoEffect(*channel, circular, [&](float x) { return dcBlock.process(x); });
        // A loop gets no fade, since the dip would be heard on every pass.
        if (!circular) fadeEdges(*channel, 0.0, kEndFadeSeconds);
    }
    const float top = std::max(peak(mix.left), peak(mix.right));
    // One gain for both sides keeps the stereo balance: peaks of 0.5 and 0.8 are both scaled by
    // about 0.708 / 0.8 = 0.885. Silence keeps a gain of 1 and avoids a division by zero.
    const float gain = top > 0.0f ? dbToGain(kPeakDb) / top : 1.0f;
    Sound sound{2, Samples(mix.left.size() * 2)};
    for (std::size_t i = 0; i < mix.left.size(); ++i) {
        sound.interleaved[2 * i] = mix.left[i] * gain;
        sound.interleaved[2 * i + 1] = mix.right[i] * gain;
    }
    return sound;
}

}  // namespace

Sound renderSong(const Song& song, std::uint32_t seed) {
    const double songSeconds = song.bars * song.beatsPerBar * 60.0 / song.bpm;
    // 16 bars of 4 beats at 100 bpm last 38.4 seconds. A looping song ignores tailSeconds, as
    // extra frames would break the beat at the seam.
    const std::size_t frames = framesFor(songSeconds + (song.loops ? 0.0 : song.tailSeconds));
    Buses buses(frames, song.loops);
    Noise noise(seed);
    playParts(song, buses, noise);
    return master(buses.mix(song), song.loops);
}

}  // namespace soundgen
