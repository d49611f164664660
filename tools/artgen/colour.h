// Colours for the art generator: parsing "#RRGGBB" and mixing shades.
#pragma once

#include <optional>
#include <string_view>

namespace artgen {

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// Parses "#RRGGBB"; anything else gives no colour.
std::optional<Rgb> parseHexColour(std::string_view text);

Rgb hex(unsigned value);

// The palette the pictures share.
inline const Rgb kWhite{1, 1, 1};
inline const Rgb kInk = hex(0x6e4a3f);        // outlines and glyphs of the interface
inline const Rgb kTextBrown = hex(0x7a4a2a);  // texts of the preview screens
Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb lighter(const Rgb& c, double t);
// Deepens towards a warm plum instead of black, so shades stay friendly.
Rgb deeper(const Rgb& c, double t);

}  // namespace artgen
