// The music: title theme, puzzle loop and result jingle, written as scores for the band.
// Melodies keep to the major pentatonic for a light, folk-song colour; the loops ride the
// IV-V-iii-vi progression so each pass ends leaning back into its first bar.
#include "tools/soundgen/music.h"

#include <initializer_list>
#include <string>

namespace soundgen {
namespace {

// Composes three Songs as text scores plus mix settings. Small helpers build bars as strings, join
// strings them into sections, and each song function hands the results to its parts and drums;
// musicTable pairs those functions with names. Nothing here checks lengths, so every line of a
// song has to be written to fill the same number of beats. In the two loops that is 16 bars, or
// 128 eighth-note steps.
std::string join(std::initializer_list<std::string_view> sections) {
    std::string score;
    for (std::string_view s : sections) {
        // The spaces matter more than the bar line, which the note reader skips. Without them "d4"
        // and "a4" at a seam would fuse into one unreadable token.
        if (!score.empty()) score += " | ";
        score += s;
    }
    return score;
}

std::string repeat(std::string_view bar, int times) {
    std::string score;
    // No separator before the first copy, so results can be joined again without stray bar lines;
    // zero times gives an empty string.
    for (int i = 0; i < times; ++i) score += std::string(i ? " | " : "") + std::string(bar);
    return score;
}

constexpr std::string_view kRestBar = ". . . . . . . .";  // eight eighth-note steps

// Bass that bounces between root and fifth: one bar of eighth notes.
std::string bounce(std::string_view root, std::string_view fifth) {
    const std::string r(root);
    const std::string f(fifth);
    // Eight tokens, so one bar: f2 and c3 give "f2 - . f2 c3 - f2 .". A hold lengthens the note
    // before it and must not follow a rest.
    return r + " - . " + r + " " + f + " - " + r + " .";
}

// Soft chord taps on beats two and four.
std::string backbeat(std::string_view dyad) {
    const std::string d(dyad);
    // Eight steps with the dyad on the third and seventh, which are beats two and four. A dyad
    // such as "a4+c5" has no spaces and so counts as one step.
    return ". . " + d + " . . . " + d + " .";
}

// A rocking four-note figure, twice per bar.
std::string roll(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    const std::string figure = std::string(a) + " " + std::string(b) + " " + std::string(c) + " " + std::string(d);
    return figure + " " + figure;
}

// Relaxed loop for the board: 100 bpm, C major pentatonic, 16 bars.
Song puzzleLoop() {
    // Each lead is four bars of eight tokens, with holds and rests counted. Dropping one token
    // shifts everything after it in that part by an eighth against the others.
    const std::string leadA = "a4 - c5 - d5 - c5 a4 | g4 - - d5 c5 - a4 g4 | e4 g4 a4 - g4 - e4 d4 | e4 - - - . . c4 d4";
    const std::string leadA2 = "a4 - c5 - d5 - e5 d5 | d5 - c5 - d5 g5 - e5 | e5 - d5 c5 d5 - c5 a4 | c5 - - - - - . .";
    const std::string leadB = "a4 - - c5 d5 - c5 - | b4 - g4 - e4 - g4 - | a4 - c5 - f5 - e5 - | d5 - - - g4 - a4 b4";
    const std::string leadA3 = "c5 - a4 - c5 d5 e5 - | g5 - e5 d5 e5 - d5 c5 | b4 - g4 - e5 - d5 - | c5 - - - a4 - g4 -";
    const std::string rest4 = repeat(kRestBar, 4);
    // Three silent bars and a half-bar run that leads the koto into its own melody in bar 9, just
    // as the marimba falls silent.
    const std::string kotoFill = join({repeat(kRestBar, 3), ". . . . a5 g5 e5 d5"});

    // One token per bar here, because the pad part uses a step of 4.0 beats where the melodies use
    // 0.5.
    const std::string padA = "f3+a3+c4+e4 g3+b3+d4 e3+g3+b3+d4 a3+c4+e4+g4";
    // The closing "-" holds the C chord through a second bar, matching the two C bars that end
    // bassA2.
    const std::string padA2 = "f3+a3+c4+e4 g3+b3+d4+f4 g3+c4+e4 -";
    const std::string padB = "d3+f3+a3+c4 e3+g3+b3+d4 f3+a3+c4+e4 g3+b3+d4+f4";

    const std::string bassA = join({bounce("f2", "c3"), bounce("g2", "d3"), bounce("e2", "b2"), bounce("a2", "e3")});
    const std::string bassA2 = join({bounce("f2", "c3"), bounce("g2", "d3"), bounce("c3", "g2"), bounce("c3", "g2")});
    const std::string bassB = join({bounce("d2", "a2"), bounce("e2", "b2"), bounce("f2", "c3"), bounce("g2", "d3")});

    const std::string tapsA = join({backbeat("a4+c5"), backbeat("b4+d5"), backbeat("g4+b4"), backbeat("c5+e5")});
    const std::string tapsA2 = join({backbeat("a4+c5"), backbeat("b4+d5"), backbeat("e4+g4"), backbeat("e4+g4")});
    const std::string tapsB = join({backbeat("f4+a4"), backbeat("g4+b4"), backbeat("a4+c5"), backbeat("b4+d5")});

    // Four bars, the last with extra small hits as a fill, so four copies cover the song.
    const std::string taikoPhrase = join({repeat("K . . K . . . .", 3), "K . . K k . k k"});
    const std::string kitBar = ". h t h . h t h";

    Song song;
    song.bpm = 100;
    song.bars = 16;
    // Each part joins four sections of four bars, so column n of every join sounds together. The
    // marimba leads the first two, the koto takes the third, and both play leadA3 in the last.
    // Steps times step length must agree: 128 at 0.5 and the pad's 16 at 4.0 both make 64 beats,
    // 38.4 s at 100 bpm.
    song.parts = {
        {Instrument::Marimba, join({leadA, leadA2, rest4, leadA3}), 0.5, 0, 0.55f, -0.1f, 0.25f, 0.18f},
        {Instrument::Koto, join({rest4, kotoFill, leadB, leadA3}), 0.5, 0, 0.5f, 0.25f, 0.2f, 0.12f},
        {Instrument::Pad, join({padA, padA2, padB, padA}), 4.0, 0, 0.16f, 0.0f, 0.35f, 0.0f},
        {Instrument::Bass, join({bassA, bassA2, bassB, bassA}), 0.5, 0, 0.36f, 0.0f, 0.05f, 0.0f},
        {Instrument::Kalimba, join({rest4, tapsA2, tapsB, tapsA}), 0.5, 0, 0.22f, 0.45f, 0.3f, 0.0f},
    };
    song.drums = {
        {repeat(taikoPhrase, 4), 0.5, 0.55f, 0.0f, 0.12f},
        {repeat(kitBar, 16), 0.5, 0.3f, -0.3f, 0.1f},
    };
    return song;
}

// Bright title theme: 112 bpm, G major pentatonic, koto lead with a bell an octave above.
Song titleTheme() {
    const std::string leadA = "d5 - b4 d5 e5 - d5 b4 | g5 - e5 - d5 - b4 - | e5 - g5 e5 d5 - b4 a4 | a4 - b4 a4 f#4 - - -";
    const std::string leadA2 = "d5 - b4 d5 e5 - g5 - | a5 - g5 e5 d5 - e5 - | g5 - e5 - d5 e5 d5 b4 | a4 - - - . . d5 e5";
    const std::string leadB = "g5 - - e5 - - d5 - | e5 - - d5 - - a4 - | b4 - d5 - f#5 - e5 d5 | e5 - - - b4 - d5 e5";
    const std::string leadB2 = "g5 - - e5 - - g5 a5 | b5 - a5 - f#5 - d5 - | e5 - g5 - e5 - d5 b4 | d5 - - - a4 - b4 -";
    const std::string rest8 = repeat(kRestBar, 8);

    // Two tokens per bar, at 2.0 beats each in the pad part, so a chord can change at mid-bar.
    const std::string padA = "g3+b3+d4 - | e3+g3+b3+d4 - | e3+g3+c4 - | d3+f#3+a3 -";
    const std::string padB = "e3+g3+c4 - | d3+f#3+a3 - | d3+f#3+b3 - | e3+g3+b3 -";
    const std::string padB2 = "e3+g3+c4 - | d3+f#3+a3 - | e3+g3+b3 e3+g3+c4 | d3+f#3+a3+c4 -";

    const std::string bassA = join({bounce("g2", "d3"), bounce("e2", "b2"), bounce("c3", "g2"), bounce("d2", "a2")});
    const std::string bassB = join({bounce("c3", "g2"), bounce("d2", "a2"), bounce("b1", "f#2"), bounce("e2", "b2")});
    // The third bar is spelled out because the harmony moves from E minor to C halfway, as in
    // padB2, and bounce would return to its first root.
    const std::string bassB2 =
        join({bounce("c3", "g2"), bounce("d2", "a2"), "e2 - . e2 c3 - . g2", bounce("d2", "a2")});

    const std::string rollsA = join({roll("g4", "b4", "d5", "b4"), roll("e4", "g4", "b4", "g4"),
                                     roll("e4", "g4", "c5", "g4"), roll("f#4", "a4", "d5", "a4")});
    const std::string rollsB = join({roll("e4", "g4", "c5", "g4"), roll("f#4", "a4", "d5", "a4"),
                                     roll("f#4", "b4", "d5", "b4"), roll("e4", "g4", "b4", "g4")});

    const std::string taikoA = join({repeat("K . . . K . . .", 3), "K . k k K k k k"});
    const std::string taikoB = join({repeat("K . . K . . K .", 3), "K . k k K k k k"});
    const std::string kitBar = ". h t h . h t H";

    Song song;
    song.bpm = 112;
    song.bars = 16;
    song.echoBeats = 0.75;
    // The bell waits eight bars and then doubles the koto with the same strings, raised by 12
    // semitones, so an edit to leadB or leadB2 changes both. The marimba enters after four bars.
    song.parts = {
        {Instrument::Koto, join({leadA, leadA2, leadB, leadB2}), 0.5, 0, 0.75f, -0.15f, 0.25f, 0.15f},
        {Instrument::Bell, join({rest8, leadB, leadB2}), 0.5, 12, 0.14f, 0.3f, 0.35f, 0.1f},
        {Instrument::Pad, join({padA, padA, padB, padB2}), 2.0, 0, 0.14f, 0.0f, 0.35f, 0.0f},
        {Instrument::Bass, join({bassA, bassA, bassB, bassB2}), 0.5, 0, 0.3f, 0.0f, 0.05f, 0.0f},
        {Instrument::Marimba, join({repeat(kRestBar, 4), rollsA, rollsB, rollsB}), 0.5, 0, 0.2f, 0.45f, 0.25f, 0.0f},
    };
    song.drums = {
        {join({taikoA, taikoA, taikoB, taikoB}), 0.5, 0.45f, 0.0f, 0.12f},
        {repeat(kitBar, 16), 0.5, 0.3f, -0.3f, 0.1f},
    };
    return song;
}

// Short "ta-da" for the result screen: a run up the scale into a bell chord.
Song resultJingle() {
    // One bar of sixteen tokens at 0.25 beats. The final chord, bass note and big drum share the
    // eleventh token, 2.5 beats or 1.25 s in at 120 bpm, so moving the landing means moving it in
    // every line that has it.
    Song song;
    song.bpm = 120;
    song.bars = 1;
    song.loops = false;
    song.tailSeconds = 0.8;
    song.parts = {
        {Instrument::Marimba, "g4 a4 c5 d5 e5 g5 a5 - g5 - c6 - - - - -", 0.25, 0, 0.55f, -0.15f, 0.25f, 0.1f},
        {Instrument::Bell, ". . . . . . . . . . e5+g5+c6 - - - - -", 0.25, 0, 0.35f, 0.2f, 0.35f, 0.1f},
        {Instrument::Pad, ". . . . . . . . . . c4+e4+g4+c5 - - - - -", 0.25, 0, 0.2f, 0.0f, 0.3f, 0.0f},
        {Instrument::Bass, ". . . . . . . . . . c3 - - - - -", 0.25, 0, 0.45f, 0.0f, 0.05f, 0.0f},
    };
    song.drums = {
        {"k . . . k . . . k . K . . . . .", 0.25, 0.55f, 0.0f, 0.15f},
        {"h h h h h h h h . . . . . . . .", 0.25, 0.25f, -0.3f, 0.1f},
    };
    return song;
}

}  // namespace

const std::vector<MusicRecipe>& musicTable() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. It holds function pointers, and a Song is composed only when one is called.
    static const std::vector<MusicRecipe> table = {
        {"oping", titleTheme},
        {"music", puzzleLoop},
        {"zingle", resultJingle},
    };
    return table;
}

}  // namespace soundgen
