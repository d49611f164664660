// Songs: parts written in the score notation, played by the band, mixed with pan, room and
// echo. A looping song wraps every tail round to its start so the loop has no seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/instruments.h"
#include "tools/soundgen/signal.h"

namespace soundgen {

struct Part {
    Instrument instrument = Instrument::Marimba;
    std::string score;        // melody notation
    double stepBeats = 0.5;   // length of one grid step in beats
    int transpose = 0;        // semitones, so a line can be doubled an octave away
    float gain = 1.0f;
    float pan = 0.0f;         // -1 left .. +1 right
    float reverb = 0.2f;      // send to the room
    float echo = 0.0f;        // send to the ping-pong echo
};

struct DrumPart {
    std::string score;  // drum notation
    double stepBeats = 0.5;
    float gain = 1.0f;
    float pan = 0.0f;
    float reverb = 0.1f;
};

struct Song {
    double bpm = 100.0;
    int beatsPerBar = 4;
    int bars = 16;
    bool loops = true;
    double tailSeconds = 0.0;  // only for songs that do not loop: room for the last ring-out
    double echoBeats = 0.75;
    double echoFeedback = 0.35;
    float roomLevel = 1.0f;
    std::vector<Part> parts;
    std::vector<DrumPart> drums;
};

// Stereo, peak at -3 dBFS. Throws std::invalid_argument when a part's score is not exactly as
// long as the song or cannot be read.
Sound renderSong(const Song& song, std::uint32_t seed);

}  // namespace soundgen
