// The band: tuned voices (marimba, kalimba, koto, bell, pad, bass) and soft drums. Each call
// renders one note into a fresh buffer that includes its natural ring-out.
#pragma once

#include "tools/soundgen/noise.h"
#include "tools/soundgen/signal.h"

namespace soundgen {

enum class Instrument { Marimba, Kalimba, Koto, Bell, Pad, Bass };
enum class Drum { Taiko, SmallTaiko, Wood, Shaker };

struct NoteSpec {
    double hz = 440.0;
    double seconds = 0.25;  // how long the note is held; plucked voices ring on regardless
    float velocity = 1.0f;
};

Samples playNote(Instrument instrument, const NoteSpec& note, Noise& noise);
Samples hitDrum(Drum drum, float velocity, Noise& noise);

}  // namespace soundgen
