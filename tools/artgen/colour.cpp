// Colour parsing and mixing.
#include "tools/artgen/colour.h"

#include <cctype>

namespace artgen {

namespace {

// Turns colour text into channels from 0 to 1 and blends them linearly. parseHexColour checks the
// length and the leading #, gathers six digits through hexDigit, which answers -1 for a bad one,
// and lets hex split the number. lighter and deeper are mixes towards a fixed colour.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Rgb> parseHexColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    for (char c : text.substr(1)) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return hex(value);
}

Rgb hex(unsigned value) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range overshoot.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb lighter(const Rgb& c, double t) { return mix(c, {1.0, 1.0, 1.0}, t); }

Rgb deeper(const Rgb& c, double t) { return mix(c, hex(0x3a1f2b), t); }

}  // namespace artgen
