// Score notation for the music tables. A melody line is one token per grid step, separated by
// spaces: "c5", "f#4", "bb3" a note (letter, optional sharp or flat, octave); "c4+e4+g4" a
// chord; "-" holds the notes before it one step longer; "." a rest; "|" a bar line for the reader.
// A drum line is one character per step: K taiko, k small taiko, t wood click, h shaker,
// H accented shaker, . rest; spaces and "|" are ignored.
#pragma once

#include <string_view>
#include <vector>

#include "tools/soundgen/instruments.h"

namespace soundgen {

struct NoteEvent {
    int step = 0;
    int length = 1;  // in steps
    int midi = 60;
};

struct Melody {
    std::vector<NoteEvent> notes;
    int steps = 0;
};

struct DrumEvent {
    int step = 0;
    Drum drum = Drum::Taiko;
    float velocity = 1.0f;
};

struct DrumLine {
    std::vector<DrumEvent> hits;
    int steps = 0;
};

// Each throws std::invalid_argument naming the token or character it cannot read.
int parsePitch(std::string_view token);
Melody parseMelody(std::string_view score);
DrumLine parseDrums(std::string_view score);

}  // namespace soundgen
