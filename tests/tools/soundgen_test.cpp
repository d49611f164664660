// Sound generator tests: WAV encoding, the score notation, loop mixing, and that every sound the
// game plays is generated clean, levelled and (for the loops) seamless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "tools/soundgen/arrangement.h"
#include "tools/soundgen/asset_table.h"
#include "tools/soundgen/effects.h"
#include "tools/soundgen/levels.h"
#include "tools/soundgen/mixer.h"
#include "tools/soundgen/notation.h"
#include "tools/soundgen/wav_writer.h"

namespace soundgen {
namespace {

// Exercises the sound generator from raw WAV bytes up to rendered music. The encoder tests decode
// the output again with small little-endian readers, the notation tests compare parsed scores with
// steps counted by hand, and the mixing test uses tracks of four samples. The effect and music
// tests render what the tables list and measure length, peak, offset and end samples, with helpers
// defined just before the tests that need them.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// The samples start after 44 header bytes, so index 3 is read at byte 50. In stereo the index
// would count single values, not frames.
std::int16_t sampleAt(const std::vector<std::uint8_t>& b, std::size_t index) {
    return static_cast<std::int16_t>(u16At(b, 44 + 2 * index));
}
std::string tagAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

TEST(WavWriter, HeaderDescribesSixteenBitPcmForMonoAndStereo) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // Six interleaved values take 12 bytes in either layout: six mono frames or three stereo
        // ones. That is why the sizes checked below don't depend on the channel count.
        const Sound sound{channels, Samples(6, 0.25f)};
        const auto bytes = encodeWav(sound);
        ASSERT_EQ(bytes.size(), 44u + 12u);
        EXPECT_EQ(tagAt(bytes, 0), "RIFF");
        // The RIFF size leaves out its own tag and size field, so a 56-byte file stores 48.
        EXPECT_EQ(u32At(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(tagAt(bytes, 8), "WAVE");
        EXPECT_EQ(tagAt(bytes, 12), "fmt ");
        EXPECT_EQ(u32At(bytes, 16), 16u);
        EXPECT_EQ(u16At(bytes, 20), 1);  // PCM
        EXPECT_EQ(u16At(bytes, 22), channels);
        EXPECT_EQ(u32At(bytes, 24), 44100u);
        // Byte rate is frames per second times two bytes per channel: 88200 for mono, 176400 for
        // stereo.
        EXPECT_EQ(u32At(bytes, 28), 44100u * 2u * static_cast<unsigned>(channels));
        EXPECT_EQ(u16At(bytes, 32), 2 * channels);
        EXPECT_EQ(u16At(bytes, 34), 16);
        EXPECT_EQ(tagAt(bytes, 36), "data");
        EXPECT_EQ(u32At(bytes, 40), 12u);
    }
}

TEST(WavWriter, SamplesBeyondFullScaleAreClampedNotWrapped) {
    // 0.5 * 32767 is 16383.5, so 16384 is the half rounded away from zero. The limits are
    // symmetric: -3.0 ends at -32767, not at -32768.
    const auto bytes = encodeWav({1, {0.0f, 0.5f, -0.5f, 1.7f, -3.0f}});
    EXPECT_EQ(sampleAt(bytes, 0), 0);
    EXPECT_EQ(sampleAt(bytes, 1), 16384);
    EXPECT_EQ(sampleAt(bytes, 2), -16384);
    EXPECT_EQ(sampleAt(bytes, 3), 32767);
    EXPECT_EQ(sampleAt(bytes, 4), -32767);
}

TEST(WavWriter, WritingCreatesMissingFolders) {
    const auto root = std::filesystem::temp_directory_path() / "soundgen_test_write";
    // Clears what an interrupted run may have left, so that the writer has to create both the root
    // and "SE" itself.
    std::filesystem::remove_all(root);
    const auto file = assetFile(root, "SE/probe");
    writeWav(file, {1, Samples(10, 0.1f)});
    EXPECT_EQ(file, root / "SE" / "probe.wav");
    EXPECT_EQ(std::filesystem::file_size(file), 44u + 20u);
    std::filesystem::remove_all(root);
}

TEST(Notation, PitchNamesGiveMidiNumbers) {
    struct Case {
        const char* token;
        int midi;
    };
    // The numbers follow 12 * (octave + 1) + semitone: bb3 is 48 + 11 - 1 = 58 and G5 is 72 + 7 =
    // 79, which also shows that capitals are accepted.
    for (const Case& c : {Case{"a4", 69}, Case{"c4", 60}, Case{"f#4", 66}, Case{"bb3", 58}, Case{"b1", 35},
                          Case{"G5", 79}}) {
        EXPECT_EQ(parsePitch(c.token), c.midi) << c.token;
    }
}

TEST(Notation, UnreadableTokensAreRejected) {
    // In order: no such note, octave missing twice, one digit too many, and a letter where only an
    // accidental may stand.
    for (const char* bad : {"h4", "c", "c#", "c44", "cx4"}) EXPECT_THROW(parsePitch(bad), std::invalid_argument) << bad;
    // A hold needs a note before it to lengthen.
    EXPECT_THROW(parseMelody("- c4"), std::invalid_argument);
    EXPECT_THROW(parseDrums("K.x"), std::invalid_argument);
}

TEST(Notation, HoldsLengthenEveryNoteOfAChordAndRestsEndThem) {
    // The bar line takes no step: c4 fills steps 0 and 1, the rest is step 2, the chord fills 3
    // and 4, and a4 is step 5. The chord yields two notes, hence four in all.
    const Melody m = parseMelody("c4 - . e4+g4 - | a4");
    EXPECT_EQ(m.steps, 6);
    ASSERT_EQ(m.notes.size(), 4u);
    EXPECT_EQ(m.notes[0].step, 0);
    EXPECT_EQ(m.notes[0].length, 2);
    for (int i : {1, 2}) {
        EXPECT_EQ(m.notes[i].step, 3);
        EXPECT_EQ(m.notes[i].length, 2);
    }
    EXPECT_EQ(m.notes[3].step, 5);
    EXPECT_EQ(m.notes[3].length, 1);
}

TEST(Notation, DrumLinesCountOneStepPerCharacterIgnoringBars) {
    // The hits fall on steps 0, 2, 4, 6 and 7. The last check compares H with h: the capital must
    // strike harder.
    const DrumLine line = parseDrums("K.h. | t.kH");
    EXPECT_EQ(line.steps, 8);
    ASSERT_EQ(line.hits.size(), 5u);
    EXPECT_EQ(line.hits[0].drum, Drum::Taiko);
    EXPECT_EQ(line.hits[1].step, 2);
    EXPECT_EQ(line.hits[2].drum, Drum::Wood);
    EXPECT_EQ(line.hits[3].drum, Drum::SmallTaiko);
    EXPECT_GT(line.hits[4].velocity, line.hits[1].velocity);
}

TEST(Mixer, CircularTrackWrapsTailsToTheStartWhileAPlainTrackDropsThem) {
    Track loop(4, true);
    // Three samples from position 2 of a four-sample track: the third would land at index 4, which
    // wraps to 0 in the loop and is dropped by the plain track below.
    loop.add({1.0f, 2.0f, 3.0f}, 2, 1.0f);
    EXPECT_EQ(loop.samples(), (Samples{3.0f, 0.0f, 1.0f, 2.0f}));
    Track plain(4, false);
    plain.add({1.0f, 2.0f, 3.0f}, 2, 2.0f);
    EXPECT_EQ(plain.samples(), (Samples{0.0f, 0.0f, 2.0f, 4.0f}));
}

TEST(Arrangement, APartLongerOrShorterThanTheSongIsRejected) {
    Song song;
    song.bars = 1;
    // One bar holds eight steps, and holds and rests count, so these eight tokens fit exactly
    // while the three below leave the bar short.
    song.parts = {{Instrument::Marimba, "c5 d5 e5 g5 a5 - - ."}};
    EXPECT_NO_THROW(renderSong(song, 1));
    song.parts[0].score = "c5 d5 e5";
    EXPECT_THROW(renderSong(song, 1), std::invalid_argument);
}

TEST(AssetTable, CoversEverySoundTheGamePlaysOnce) {
    const std::set<std::string> required = {
        "SE/gan",          "SE/max",          "SE/tyakuti",      "SE/cancel",
        "SE/getnigiri",    "SE/puyon",        "SE/money",        "SE/bobblepip_ikari",
        "SE/bobblepip_hunhun", "SE/bobblepip_grad", "SE/button", "SE/flick",
        "BGM/oping",       "BGM/music",       "BGM/zingle",
    };
    // A multiset keeps repeats, so a count of 1 fails both for a missing path and for one listed
    // twice. Assets outside the required list are not reported.
    std::multiset<std::string> generated;
    for (const Asset& a : assetTable()) generated.insert(a.path);
    for (const std::string& path : required) EXPECT_EQ(generated.count(path), 1u) << path;
}

// Size of the average, not average of the sizes: a wave balanced around zero gives about 0, and a
// constant offset shows up in full. An empty buffer gives 0/0, a NaN, which fails the EXPECT_LT
// checks.
float absMean(const Samples& s) {
    double sum = 0.0;
    for (float x : s) sum += x;
    return static_cast<float>(std::abs(sum / static_cast<double>(s.size())));
}

TEST(Effects, EveryEffectIsShortCleanAndLevelled) {
    for (const EffectRecipe& recipe : effectTable()) {
        SCOPED_TRACE(std::string(recipe.name));
        const Sound sound = renderEffect(recipe);
        EXPECT_EQ(sound.channels, 1);
        EXPECT_GE(sound.seconds(), 0.05);
        EXPECT_LE(sound.seconds(), 0.9);
        const float top = peak(sound.interleaved);
        // The factor 1.001 leaves room for float rounding at the -3 dB ceiling.
        EXPECT_LE(top, dbToGain(-3.0) * 1.001f);
        EXPECT_GE(top, dbToGain(-8.0));
        // Starting and ending near zero keeps playback from clicking.
        EXPECT_LT(std::abs(sound.interleaved.front()), 1e-3f);
        EXPECT_LT(std::abs(sound.interleaved.back()), 1e-3f);
        EXPECT_LT(absMean(sound.interleaved), 2e-3f);
    }
}

TEST(Effects, RenderingIsDeterministic) {
    const auto& table = effectTable();
    const auto noisy = std::find_if(table.begin(), table.end(), [](const EffectRecipe& e) { return e.name == "flick"; });
    // Must stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(noisy, table.end());
    EXPECT_EQ(renderEffect(*noisy).interleaved, renderEffect(*noisy).interleaved);
}

// Picks one side out of interleaved left/right pairs. The stride is fixed at 2, so callers must
// make sure the sound is stereo first.
Samples channel(const Sound& s, int which) {
    Samples out(s.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = s.interleaved[2 * i + static_cast<std::size_t>(which)];
    return out;
}

// Largest jump between neighbouring samples, the yardstick for the loop seam. Fewer than two
// samples give 0.
float largestStep(const Samples& s) {
    float largest = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    return largest;
}

TEST(Music, LoopsJoinEndToStartWithoutAJumpAndTheJingleEndsInSilence) {
    for (const Asset& asset : assetTable()) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (asset.path.rfind("BGM/", 0) != 0) continue;
        SCOPED_TRACE(asset.path);
        const Sound sound = asset.render();
        // Fatal on purpose, because channel() below relies on two channels.
        ASSERT_EQ(sound.channels, 2);
        EXPECT_LE(peak(sound.interleaved), dbToGain(-3.0) * 1.001f);
        for (int side : {0, 1}) {
            const Samples s = channel(sound, side);
            if (asset.path == "BGM/zingle") {
                EXPECT_GE(sound.seconds(), 2.0);
                EXPECT_LE(sound.seconds(), 3.0);
                EXPECT_LT(std::abs(s.back()), 1e-3f);
            } else {
                EXPECT_GE(sound.seconds(), 30.0);
                EXPECT_LE(sound.seconds(), 45.0);
                // Across the seam the wave moves no more than it does between neighbours inside.
                EXPECT_LE(std::abs(s.front() - s.back()), largestStep(s));
                EXPECT_GT(std::abs(s.front()), 1e-4f) << "the loop's own tail should sound at its start";
            }
            EXPECT_LT(absMean(s), 1e-3f);
        }
    }
}

}  // namespace
}  // namespace soundgen
