// Score notation for the music tables: melody tokens and drum characters on a step grid.
#include "tools/soundgen/notation.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

namespace soundgen {
namespace {

// Turns score text into events on a grid of equal steps. parseMelody splits on spaces, then splits
// chords on "+" and sends each piece to parsePitch; parseDrums reads single characters. Both count
// steps as they go, so an event's position is the number of steps before it. Bad input ends here
// with an exception, not a partial result.
[[noreturn]] void unreadable(std::string_view what, std::string_view text) {
    throw std::invalid_argument("unreadable " + std::string(what) + " \"" + std::string(text) + "\"");
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        // With no separator left, find returns npos and min turns that into the end of the text.
        // Empty pieces are dropped, so repeated spaces do no harm. The pieces are views into the
        // caller's text.
        const std::size_t end = std::min(text.find(separator, begin), text.size());
        if (end > begin) parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

}  // namespace

int parsePitch(std::string_view token) {
    static constexpr std::array<int, 7> kFromA = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (token.size() < 2) unreadable("pitch", token);
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(token[0])));
    if (letter < 'a' || letter > 'g') unreadable("pitch", token);
    int semitone = kFromA[letter - 'a'];
    std::size_t pos = 1;
    // A "b" in second place is a flat, so "bb3" is B flat: 12 * 4 + 11 - 1 = 58.
    if (token[pos] == '#' || token[pos] == 'b') {
        semitone += token[pos] == '#' ? 1 : -1;
        ++pos;
    }
    // Exactly one digit must remain, so "c10" is refused. The length test comes first and keeps
    // "c#" from being read past its end.
    if (pos + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[pos]))) unreadable("pitch", token);
    const int octave = token[pos] - '0';
    return 12 * (octave + 1) + semitone;
}

Melody parseMelody(std::string_view score) {
    Melody melody;
    std::vector<std::size_t> sounding;  // indices of the notes a "-" lengthens
    for (std::string_view token : split(score, ' ')) {
        if (token == "|") continue;
        if (token == "-") {
            if (sounding.empty()) unreadable("hold with nothing to hold", token);
            // Lengthens every note of a chord: "c4+e4 -" gives two notes of length 2. A rest
            // empties the list, so a hold right after one throws.
            for (std::size_t i : sounding) ++melody.notes[i].length;
        } else if (token == ".") {
            sounding.clear();
        } else {
            sounding.clear();
            for (std::string_view pitch : split(token, '+')) {
                sounding.push_back(melody.notes.size());
                melody.notes.push_back({melody.steps, 1, parsePitch(pitch)});
            }
        }
        ++melody.steps;
    }
    return melody;
}

DrumLine parseDrums(std::string_view score) {
    DrumLine line;
    for (char c : score) {
        switch (c) {
            case ' ':
            // Here continue goes on to the next character and skips the step count, while break in
            // the other cases reaches it.
            case '|': continue;
            case '.': break;
            case 'K': line.hits.push_back({line.steps, Drum::Taiko, 1.0f}); break;
            case 'k': line.hits.push_back({line.steps, Drum::SmallTaiko, 0.7f}); break;
            case 't': line.hits.push_back({line.steps, Drum::Wood, 0.6f}); break;
            case 'h': line.hits.push_back({line.steps, Drum::Shaker, 0.5f}); break;
            case 'H': line.hits.push_back({line.steps, Drum::Shaker, 0.9f}); break;
            default: unreadable("drum", std::string_view(&c, 1));
        }
        ++line.steps;
    }
    return line;
}

}  // namespace soundgen
