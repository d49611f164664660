// Chunky logo lettering: glyph outlines set on a bouncing baseline and drawn as a layered
// sticker (soft shadow, white border, dark outline with depth, gradient fill, gloss).
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/artgen/colour.h"

namespace artgen {

struct LetterFill {
    Rgb top;
    Rgb bottom;
};

struct LetterStyle {
    double fontSize = 100;
    double tracking = 0;      // extra advance after each letter; negative packs them tighter
    double bounce = 0;        // how far letters step up and down off the baseline
    double tiltDegrees = 0;   // how far letters lean, alternating
    double outline = 12;      // width of the dark outline stroke
    double border = 16;       // white border added outside the outline
    double depth = 6;         // how far the sticker is extruded downwards
    Rgb outlineColour;
    Rgb depthColour;          // outline seen on the extruded side
    Rgb borderColour;
    Rgb borderDepthColour;
    double gloss = 0.5;       // strength of the highlight over the upper half of each letter
    std::vector<LetterFill> fills;  // cycled over the letters
};

struct LetterShadow {
    double drop = 6;   // below the extruded foot of the sticker
    int blurPixels = 12;
    Rgb colour;
    double alpha = 0.35;
};

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// One line of lettering laid out at the origin (baseline at y 0, starting at x 0).
class Lettering {
public:
    Lettering(cairo_t* cr, cairo_font_face_t* face, const std::string& utf8, LetterStyle style);

    // The whole sticker, border, depth and all, in the units of the context it was laid out on.
    Box bounds(cairo_t* cr) const;
    // The sticker of one letter alone.
    Box letterBounds(cairo_t* cr, size_t index) const;
    size_t letterCount() const { return letters_.size(); }

    void draw(cairo_t* cr, const LetterShadow& shadow) const;

private:
    struct Letter {
        cairo_glyph_t glyph;
        cairo_matrix_t placement;  // bounce and tilt of this letter
        Box ink;                   // untransformed ink box of the glyph
    };

    void useFont(cairo_t* cr) const;
    void letterPath(cairo_t* cr, const Letter& letter) const;
    void allLettersPath(cairo_t* cr) const;
    Box stickerBounds(cairo_t* cr, const std::function<void(cairo_t*)>& path) const;
    void strokeAll(cairo_t* cr, double width, const Rgb& colour, double dy) const;
    void fillLetter(cairo_t* cr, const Letter& letter, const LetterFill& fill) const;

    cairo_font_face_t* face_;
    LetterStyle style_;
    std::vector<Letter> letters_;
};

}  // namespace artgen
