// Skin outfits in the logical units of the pet canvas (pet_figure.h). Each casts a soft
// shadow, so it reads as worn on the pet rather than pasted over it.
#include "tools/artgen/skin_art.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/artgen/paint.h"
#include "tools/artgen/pet_art.h"
#include "tools/artgen/pet_figure.h"

namespace artgen {

namespace {

using namespace pet;

// Outline width in logical canvas units, not pixels. Code that draws under its own scale has to
// divide by that scale, as drawBow does, or the line would grow or shrink with the shape.
constexpr double kSkinLine = 4.5;

// Fills the shape top to bottom and outlines it.
void shaded(cairo_t* cr, const PathFn& shape, double y0, double y1, const Rgb& top, const Rgb& bottom,
            const Rgb& ink, double width = kSkinLine) {
    // The fill leaves the path in place, so the stroke can follow the same edge and cover the rim
    // of the fill. y0 and y1 are coordinates in the current user space, not fractions of the
    // shape, so they have to be changed along with the shape's own points.
    shape(cr);
    fillLinear(cr, 0, y0, 0, y1, {{0, top}, {1, bottom}});
    strokePath(cr, ink, width);
}

// The fill consumes the path, so a caller that also wants an outline has to build the ellipse
// again, as the kindergarten hat's button does.
void dot(cairo_t* cr, double x, double y, double r, const Rgb& colour, double alpha = 1.0) {
    ellipsePath(cr, x, y, r, r);
    setColour(cr, colour, alpha);
    cairo_fill(cr);
}

// Several circles drawn as one outlined puff: the outline round the union of them all.
void puff(cairo_t* cr, std::initializer_list<std::array<double, 3>> circles, const Rgb& light, const Rgb& shade,
          const Rgb& ink, double y0, double y1) {
    // The outlines of all circles go down first, at twice the wanted width. The second pass then
    // covers the inner half and whatever runs through a neighbouring circle, so 4.5 of the 9 units
    // stay visible, and only round the union. Filling and stroking circle by circle would leave
    // lines inside the puff.
    for (const auto& c : circles) {
        ellipsePath(cr, c[0], c[1], c[2], c[2]);
        strokePath(cr, ink, 2 * kSkinLine);
    }
    // The circles share one gradient from y0 to y1, so the shading runs on across their joins. The
    // fill keeps its path, hence the cairo_new_path; without it each circle would be added to the
    // ones before.
    for (const auto& c : circles) {
        ellipsePath(cr, c[0], c[1], c[2], c[2]);
        fillLinear(cr, 0, y0, 0, y1, {{0, light}, {1, shade}});
        cairo_new_path(cr);
    }
}

// An inner radius of 0.27 r, about 3 for r = 11, leaves thin points that read as a sparkle.
void twinkle(cairo_t* cr, double x, double y, double r) {
    starPath(cr, x, y, r, r * 0.27, 4);
    fillRadial(cr, x, y, 0, r, {{0, kWhite}, {0.5, hex(0xfff4b8)}, {1, hex(0xffc83a)}});
    strokePath(cr, hex(0xe0a020), 1.2);
}

// The stone is 15% taller than wide. The gradient's focus lies up and to the left, and the white
// glint lies close to it: for r = 10 the focus is at (-3, -4) from the centre and the glint at
// (-3.5, -4). Move the two together, or the light seems to come from two sides.
void gem(cairo_t* cr, double x, double y, double r, const Rgb& colour) {
    ellipsePath(cr, x, y, r, r * 1.15);
    fillRadialOffset(cr, x - r * 0.3, y - r * 0.4, 0.5, x, y, r * 1.2, {{0, lighter(colour, 0.75)}, {1, colour}});
    strokePath(cr, deeper(colour, 0.5), 2);
    dot(cr, x - r * 0.35, y - r * 0.4, r * 0.28, kWhite, 0.9);
}

// The gold counterpart of shaded, with a slightly thinner outline. As there, the fill has to leave
// the path for the stroke.
void goldShape(cairo_t* cr, const PathFn& shape, double y0, double y1) {
    shape(cr);
    fillGold(cr, y0, y1);
    strokePath(cr, kGold.ink, 3.5);
}

// ---- 0: ribbon bow at the root of the right ear ----
void drawBow(cairo_t* cr, double cx, double cy, double scale, double angle, const Rgb& light, const Rgb& dark,
             const Rgb& ink) {
    // The bow is drawn round its knot at the origin: points are scaled first, then turned by angle
    // in degrees, then moved to (cx, cy). The gradients are set under the same transform, so they
    // turn with the bow.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle * kPi / 180);
    cairo_scale(cr, scale, scale);
    // Tails first, then loops, then the knot, so each layer hides the loose ends of the one below.
    // The factor side mirrors the x coordinates, so one set of numbers serves both halves.
    for (int side : {-1, 1}) {
        shaded(cr, [side](cairo_t* c) {
            cairo_move_to(c, side * 4, 6);
            cairo_line_to(c, side * 22, 36);
            cairo_line_to(c, side * 12, 34);
            cairo_line_to(c, side * 8, 42);
            cairo_line_to(c, side * -2, 8);
            // Dividing the width by scale cancels the transform: at scale 0.5 the line is 9 units
            // wide here and 4.5 on the canvas, the same as on the other outfits.
            cairo_close_path(c);
        }, 0, 42, light, dark, ink, kSkinLine / scale);
    }
    for (int side : {-1, 1}) {
        shaded(cr, [side](cairo_t* c) {
            cairo_move_to(c, 0, 0);
            cairo_curve_to(c, side * 14, -28, side * 46, -24, side * 42, 0);
            cairo_curve_to(c, side * 46, 22, side * 14, 26, 0, 0);
            cairo_close_path(c);
        }, -24, 24, light, dark, ink, kSkinLine / scale);
        // A crease along the upper part of the loop, drawn inside the loop pass so that the knot
        // can still cover its inner end.
        cairo_move_to(cr, side * 10, -4);
        cairo_curve_to(cr, side * 20, -10, side * 30, -8, side * 34, -2);
        strokePath(cr, deeper(dark, 0.2), 2 / scale, 0.7);
    }
    shaded(cr, [](cairo_t* c) { roundedRectPath(c, -9, -11, 18, 22, 7); }, -11, 11, lighter(light, 0.15), dark, ink,
           kSkinLine / scale);
    dot(cr, -3, -5, 3, kWhite, 0.8);
    cairo_restore(cr);
}

void skinRibbon(cairo_t* cr) {
    drawBow(cr, 254, 186, 1.15, 16, hex(0xff7d98), hex(0xe0405f), hex(0xa82848));
    // The dots are in canvas coordinates, not in the bow's own space, so they do not follow when
    // the bow is moved, turned or scaled.
    const double dots[][2] = {{222, 174}, {240, 196}, {276, 170}, {288, 196}};
    for (const auto& d : dots) dot(cr, d[0], d[1], 3.2, kWhite, 0.75);
}

// ---- 1: yellow kindergarten hat ----
void skinKindergartenHat(cairo_t* cr) {
    const Rgb ink = hex(0xb07a10);
    // The brim comes first and the crown is painted over its upper middle. The crown's base
    // corners lie at y = 190, the brim's centre line, so the front of the brim stays visible
    // below.
    shaded(cr, [](cairo_t* c) { ellipsePath(c, 200, 190, 100, 21); }, 170, 211, hex(0xffe27a), hex(0xf0b020), ink);
    shaded(cr, [](cairo_t* c) {
        // A Bezier curve does not reach its control points. With ends at 190 and controls at 112
        // the crown tops out at 0.25 * 190 + 0.75 * 112 = 131.5, which is why the button at y =
        // 128 with radius 8 sits on the top instead of floating under it.
        cairo_move_to(c, 128, 190);
        cairo_curve_to(c, 126, 112, 274, 112, 272, 190);
        cairo_curve_to(c, 230, 198, 170, 198, 128, 190);
        cairo_close_path(c);
    }, 120, 195, hex(0xfff0a0), hex(0xf5c030), ink);
    cairo_move_to(cr, 131, 176);
    cairo_curve_to(cr, 170, 186, 230, 186, 269, 176);
    strokePath(cr, hex(0xff6a6a), 9);
    dot(cr, 200, 128, 8, hex(0xff6a6a));
    // dot has consumed its path, so the circle is built again for the outline.
    ellipsePath(cr, 200, 128, 8, 8);
    strokePath(cr, hex(0xc03a3a), 2.5);
    softSpot(cr, 168, 142, 18, 9, kWhite, 0.8);
}

// ---- 2: round glasses ----
void skinGlasses(cairo_t* cr) {
    const Rgb frame = hex(0xc0603a);
    // The lenses are centred on the eye points shared with the pet figure, so they follow if the
    // eyes move. The glass is only 30% opaque to let the eyes show, and cairo_fill_preserve keeps
    // the circle for the frame.
    for (const Point& e : {kLeftEye, kRightEye}) {
        ellipsePath(cr, e.x, e.y, 25, 25);
        setColour(cr, hex(0xd8f0ff), 0.3);
        cairo_fill_preserve(cr);
        strokePath(cr, frame, 6);
        cairo_move_to(cr, e.x - 10, e.y - 14);
        cairo_line_to(cr, e.x + 2, e.y - 20);
        strokePath(cr, kWhite, 3.5, 0.85);
    }
    // The bridge and both arms start 25 units from the eye centres, which is the lens radius;
    // change one and the other has to change too. The outer ends at x = 84 and 316 are fixed, 116
    // units either side of the middle. All three lines gather in one path and are stroked once.
    cairo_move_to(cr, kLeftEye.x + 25, kLeftEye.y - 4);
    cairo_curve_to(cr, 192, 258, 208, 258, kRightEye.x - 25, kRightEye.y - 4);
    cairo_move_to(cr, kLeftEye.x - 25, kLeftEye.y - 6);
    cairo_line_to(cr, 84, 258);
    cairo_move_to(cr, kRightEye.x + 25, kRightEye.y - 6);
    cairo_line_to(cr, 316, 258);
    strokePath(cr, frame, 5);
}

// ---- 3: striped knit scarf ----
void scarfBand(cairo_t* cr) {
    // Only builds the path and paints nothing, because skinScarf needs the same outline for the
    // fill, for the stripe clip and for the final stroke. scarfTail works the same way.
    cairo_move_to(cr, 72, 298);
    cairo_curve_to(cr, 118, 334, 282, 334, 328, 298);
    cairo_line_to(cr, 332, 326);
    cairo_curve_to(cr, 284, 362, 116, 362, 68, 326);
    cairo_close_path(cr);
}

void scarfTail(cairo_t* cr) {
    cairo_move_to(cr, 252, 330);
    cairo_line_to(cr, 290, 326);
    cairo_line_to(cr, 298, 374);
    cairo_line_to(cr, 262, 380);
    cairo_close_path(cr);
}

// Paints bars of width step with gaps of the same width across the whole 400-unit canvas and lets
// the clip cut them to the shape. With step 12 the bars start at multiples of 24, so the scarf
// tail, from 326 to 380, shows those at 336 to 348 and 360 to 372. step must be positive, or the
// loop would not end.
void stripes(cairo_t* cr, const PathFn& shape, bool vertical, double step, const Rgb& colour) {
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    for (double at = 0; at < 400; at += 2 * step) {
        if (vertical) cairo_rectangle(cr, at, 0, step, 400);
        else cairo_rectangle(cr, 0, at, 400, step);
    }
    setColour(cr, colour);
    cairo_fill(cr);
    // Restoring drops the clip, which would otherwise cut off everything drawn later.
    cairo_restore(cr);
}

void skinScarf(cairo_t* cr) {
    const Rgb ink = hex(0xa83a4a), red = hex(0xff6f7f);
    // The tail is finished before the band is begun, so the band covers its upper end and the tail
    // seems to hang from underneath.
    shaded(cr, scarfTail, 326, 380, hex(0xfff8f0), hex(0xf0e0d6), ink);
    stripes(cr, scarfTail, false, 12, red);
    // Six fringe threads, their tops following the slanted hem: from (264, 379) to (296.5, 374),
    // while the hem runs from (262, 380) to (298, 374). Drawn before the outline, so the ink line
    // covers where they join.
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 264 + i * 6.5, 379 - i * 1.0);
        cairo_line_to(cr, 264 + i * 6.5, 387 - i * 1.0);
    }
    strokePath(cr, red, 3.5);
    // The stripes have painted over the inner half of the outline, so it is stroked a second time.
    // The band gets the same treatment at the end.
    scarfTail(cr);
    strokePath(cr, ink, kSkinLine);
    shaded(cr, scarfBand, 298, 362, hex(0xfff8f0), hex(0xf0e0d6), ink);
    stripes(cr, scarfBand, true, 20, red);
    // Darkens the lower part of the band inside its own clip. The gradient begins at 330 but the
    // rectangle only at 340, so the shade starts at about 0.08 opacity, 10/32 of the final 0.25.
    cairo_save(cr);
    scarfBand(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 340, 400, 40);
    fillLinear(cr, 0, 330, 0, 362, {{0, hex(0x8a3040), 0}, {1, hex(0x8a3040), 0.25}});
    // The current path is not part of what cairo_restore brings back. Without this the rectangle
    // would still be there and be stroked together with the band's outline.
    cairo_new_path(cr);
    cairo_restore(cr);
    scarfBand(cr);
    strokePath(cr, ink, kSkinLine);
}

// ---- 4: straw hat with a red ribbon ----
void skinStrawHat(cairo_t* cr) {
    const Rgb ink = hex(0xa87a30);
    shaded(cr, [](cairo_t* c) { ellipsePath(c, 200, 186, 120, 28); }, 158, 214, hex(0xfbe3a0), hex(0xe0b060), ink);
    // Three rings of plaiting inside the brim, with radii 107 by 25, 94 by 22 and 81 by 19.
    for (int ring = 1; ring <= 3; ++ring) {
        ellipsePath(cr, 200, 186, 120 - ring * 13, 28 - ring * 3);
        strokePath(cr, hex(0xc8984a), 1.6, 0.7);
    }
    // Kept as a named path because the crown is needed three times: for the fill, as the clip for
    // weave and ribbon, and for the last outline.
    auto crown = [](cairo_t* c) {
        cairo_move_to(c, 142, 184);
        cairo_curve_to(c, 138, 116, 262, 116, 258, 184);
        cairo_curve_to(c, 230, 192, 170, 192, 142, 184);
        cairo_close_path(c);
    };
    shaded(cr, crown, 124, 190, hex(0xfdeab0), hex(0xe8bc6a), ink);
    cairo_save(cr);
    crown(cr);
    cairo_clip(cr);
    // Weave lines from y = 132 to 186 in steps of 9, wider than the crown so that the clip trims
    // them to its curve. They share a single stroke.
    for (double y = 132; y < 190; y += 9) {
        cairo_move_to(cr, 130, y);
        cairo_line_to(cr, 270, y);
    }
    strokePath(cr, hex(0xc8984a), 1.4, 0.55);
    // The ribbon follows the weave so that it covers those lines, and stays inside the clip so
    // that its ends match the crown's sides.
    cairo_rectangle(cr, 130, 164, 140, 20);
    setColour(cr, hex(0xff5f6f));
    cairo_fill(cr);
    cairo_restore(cr);
    // Weave and ribbon run over the inner half of the outline, so it is drawn again once the clip
    // is gone.
    crown(cr);
    strokePath(cr, ink, kSkinLine);
    drawBow(cr, 244, 176, 0.5, -10, hex(0xff7d88), hex(0xe0404f), hex(0xa8283a));
    softSpot(cr, 172, 142, 16, 8, kWhite, 0.7);
}

// ---- 5: chef's toque ----
void skinChefHat(cairo_t* cr) {
    const Rgb ink = hex(0xa89890);
    // The fourth circle, below the middle one, closes the gap between the side puffs. The circles
    // reach below y = 140, where the band begins, so the band drawn next hides their lower edges.
    puff(cr, {{{162, 122, 34}}, {{200, 100, 40}}, {{238, 122, 34}}, {{200, 134, 34}}}, kWhite, hex(0xece4de), ink, 60,
         160);
    shaded(cr, [](cairo_t* c) { roundedRectPath(c, 142, 140, 116, 46, 10); }, 140, 186, kWhite, hex(0xe8e0da), ink);
    // Four pleats split the band's width of 116 into five equal panels of 23.2. If the width
    // changes, this step has to change with it.
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, 142 + i * 23.2, 146);
        cairo_line_to(cr, 142 + i * 23.2, 180);
    }
    strokePath(cr, hex(0xd8ccc4), 2);
    softSpot(cr, 184, 86, 16, 9, kWhite, 0.9);
}

// ---- 6: flower crown ----
void flower(cairo_t* cr, double x, double y, double r, const Rgb& petal, double turn) {
    const Rgb ink = deeper(petal, 0.45);
    // Five petals, 72 degrees apart, with centres 0.55 r from the middle. turn is in radians,
    // while ellipsePath is given the angle in degrees, hence the conversion.
    for (int i = 0; i < 5; ++i) {
        const double a = turn + i * 2 * kPi / 5;
        ellipsePath(cr, x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55, r * 0.5, r * 0.38, a * 180 / kPi);
        // The stroke goes first and the fill covers its inner half, leaving 1.5 of the 3 units.
        // Each petal is finished before the next, so later ones overlap earlier ones with a clear
        // edge.
        setColour(cr, ink);
        cairo_set_line_width(cr, 3);
        cairo_stroke_preserve(cr);
        // The gradient is centred on the flower, not on the petal, so all petals pale towards a
        // common heart.
        fillRadial(cr, x, y, 0, r, {{0, kWhite}, {1, petal}});
        cairo_new_path(cr);
    }
    dot(cr, x, y, r * 0.26, hex(0xffc83a));
}

// size is half the leaf's length and angle is in degrees.
void leaf(cairo_t* cr, double x, double y, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle * kPi / 180);
    cairo_move_to(cr, -size, 0);
    cairo_curve_to(cr, -size * 0.4, -size * 0.6, size * 0.4, -size * 0.6, size, 0);
    cairo_curve_to(cr, size * 0.4, size * 0.6, -size * 0.4, size * 0.6, -size, 0);
    cairo_close_path(cr);
    // Cairo has already transformed the points of the path, so the leaf stays turned after the
    // restore. The gradient and the line width are then set in canvas units: the light comes from
    // above at any angle.
    cairo_restore(cr);
    fillLinear(cr, 0, y - size, 0, y + size, {{0, hex(0xa8e08a)}, {1, hex(0x5aa848)}});
    strokePath(cr, hex(0x3a7a34), 2.4);
}

// The line across the head on which the crown lies, a parabola about x = 200. Since y grows
// downwards, 172 is its highest point; at x = 110 it has dropped to 172 + 0.0046 * 8100, about
// 209.
double headRimY(double x) { return 172 + 0.0046 * (x - 200) * (x - 200); }

void skinFlowerCrown(cairo_t* cr) {
    const std::array<Rgb, 4> petals = {hex(0xffa9c0), hex(0xffe08a), hex(0xfff4f6), hex(0xd4bcff)};
    // The leaves go in first, at x = 125 to 275, halfway between flowers at 110 to 290, so that
    // the blossoms overlap them. Their tilt follows the side of the head plus or minus 20 degrees
    // in turn: the first gets -22.5 - 20 = -42.5.
    for (int i = 0; i < 6; ++i) {
        const double x = 125 + i * 30;
        leaf(cr, x, headRimY(x) + 4, 13, (x - 200) * 0.3 + 20 * (i % 2 ? 1 : -1));
    }
    // Large and small flowers alternate while the four colours repeat, so the fifth flower has the
    // first one's colour. The turn of 0.7 radians per flower keeps neighbours from showing the
    // same pose.
    for (int i = 0; i < 7; ++i) {
        const double x = 110 + i * 30;
        flower(cr, x, headRimY(x), i % 2 ? 15 : 19, petals[static_cast<size_t>(i) % petals.size()], i * 0.7);
    }
}

// ---- 7: pirate hat ----
void skinPirateHat(cairo_t* cr) {
    const Rgb ink = hex(0x141018);
    auto hat = [](cairo_t* c) {
        cairo_move_to(c, 96, 198);
        cairo_curve_to(c, 106, 150, 150, 118, 200, 116);
        cairo_curve_to(c, 250, 118, 294, 150, 304, 198);
        cairo_curve_to(c, 260, 178, 140, 178, 96, 198);
        cairo_close_path(c);
    };
    shaded(cr, hat, 116, 198, hex(0x4a4456), hex(0x1e1a24), ink);
    cairo_move_to(cr, 100, 192);
    cairo_curve_to(cr, 142, 174, 258, 174, 300, 192);
    cairo_set_line_width(cr, 5);
    // The gold trim is an open line, not an area, so the gold has to be set as the stroke's
    // source. The context holds its own reference to the pattern, so ours can be released straight
    // after the stroke.
    cairo_pattern_t* gold = createGoldPattern(170, 196);
    cairo_set_source(cr, gold);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
    // The two bones cross at (200, 153). The skull is painted afterwards and covers the crossing.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 200 - side * 20, 136);
        cairo_line_to(cr, 200 + side * 20, 170);
    }
    strokePath(cr, kWhite, 7);
    ellipsePath(cr, 200, 148, 14, 13);
    setColour(cr, kWhite);
    cairo_fill(cr);
    // The jaw is filled with the white that is still the current source from the skull.
    roundedRectPath(cr, 192, 154, 16, 10, 3);
    cairo_fill(cr);
    dot(cr, 195, 147, 3.6, ink);
    dot(cr, 205, 147, 3.6, ink);
    softSpot(cr, 160, 140, 16, 7, kWhite, 0.35);
}

// ---- 8: wizard hat with stars ----
void skinWizardHat(cairo_t* cr) {
    const Rgb ink = hex(0x3a2470);
    shaded(cr, [](cairo_t* c) { ellipsePath(c, 200, 190, 104, 21); }, 170, 211, hex(0xa48aec), hex(0x6a4cbc), ink);
    // The tip bends over to the right. The path is reused for the fill, the clip of the gold band
    // and the closing outline.
    auto cone = [](cairo_t* c) {
        cairo_move_to(c, 140, 188);
        cairo_curve_to(c, 152, 140, 178, 92, 228, 56);
        cairo_curve_to(c, 246, 44, 268, 48, 276, 62);
        cairo_curve_to(c, 258, 58, 244, 66, 240, 80);
        cairo_curve_to(c, 238, 120, 252, 150, 262, 188);
        cairo_curve_to(c, 222, 196, 180, 196, 140, 188);
        cairo_close_path(c);
    };
    shaded(cr, cone, 50, 194, hex(0xb49cf4), hex(0x5a3ca8), ink);
    cairo_save(cr);
    cone(cr);
    cairo_clip(cr);
    // Wider than the cone on purpose: the clip cuts the band to the slanting sides. Its path has
    // to be dropped afterwards, or the outline below would include the rectangle.
    cairo_rectangle(cr, 120, 166, 160, 16);
    fillGold(cr, 166, 182);
    cairo_new_path(cr);
    cairo_restore(cr);
    cone(cr);
    strokePath(cr, ink, kSkinLine);
    // Three stars on the cloth and one just beyond the tip, drawn after the outline so that no
    // line crosses them.
    twinkle(cr, 192, 140, 11);
    twinkle(cr, 226, 104, 8);
    twinkle(cr, 174, 162, 6);
    twinkle(cr, 282, 64, 9);
}

// ---- 9: headphones ----
void skinHeadphones(cairo_t* cr) {
    const Rgb ink = hex(0xb03a5a), pink = hex(0xff8fa6);
    // cairo_arc draws a line from the current point to its start if there is one, so the path has
    // to be empty here.
    cairo_new_path(cr);
    // With y downwards, 1.5 pi is the top, so the arc passes over the head. The same arc is
    // stroked at 20 and then at 12, which leaves a 4-unit ink edge on either side of the pink.
    cairo_arc(cr, 200, 268, 128, kPi * 1.08, kPi * 1.92);
    strokePath(cr, ink, 20);
    cairo_arc(cr, 200, 268, 128, kPi * 1.08, kPi * 1.92);
    strokePath(cr, pink, 12);
    cairo_arc(cr, 200, 268, 128, kPi * 1.3, kPi * 1.7);
    strokePath(cr, kWhite, 3.5, 0.7);
    for (int side : {-1, 1}) {
        // The band ends at about x = 76 and 324, y = 236. The cups, centred on 80 and 320 and
        // starting at y = 226, are drawn later and hide those ends.
        const double cx = 200 + side * 120;
        shaded(cr, [cx](cairo_t* c) { roundedRectPath(c, cx - 20, 226, 40, 68, 18); }, 226, 294, hex(0xffc2cf),
               hex(0xf06f8c), ink);
        shaded(cr, [cx, side](cairo_t* c) { roundedRectPath(c, cx - 20 + side * 12, 236, 16, 48, 8); }, 236, 284,
               kWhite, hex(0xf1e2e6), ink, 3);
        dot(cr, cx - 6, 240, 4, kWhite, 0.8);
    }
}

// ---- 10: sakura hairpin and petals ----
void sakuraPetal(cairo_t* cr, double length, double width) {
    // Builds one petal with its base at the origin and its notched tip pointing up to -length. The
    // caller supplies position and rotation through the transform.
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -width, -length * 0.3, -width, -length * 0.9, -width * 0.25, -length);
    cairo_line_to(cr, 0, -length * 0.86);
    cairo_line_to(cr, width * 0.25, -length);
    cairo_curve_to(cr, width, -length * 0.9, width, -length * 0.3, 0, 0);
    cairo_close_path(cr);
}

void sakura(cairo_t* cr, double x, double y, double r, double turn) {
    const Rgb ink = hex(0xd8607e);
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, turn + i * 2 * kPi / 5);
        sakuraPetal(cr, r, r * 0.62);
        // Restored before painting, so the gradient's centre (x, y) is read in canvas coordinates
        // and the white lies in the heart of the blossom.
        cairo_restore(cr);
        fillRadial(cr, x, y, 0, r, {{0, kWhite}, {0.4, hex(0xffe0e8)}, {1, hex(0xff9ab6)}});
        strokePath(cr, ink, 2.6);
    }
    for (int i = 0; i < 5; ++i) {
        // An unrotated petal points up, whereas angle zero points right. Taking away a quarter
        // turn lays each stamen along the middle of its petal.
        const double a = turn + i * 2 * kPi / 5 - kPi / 2;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + std::cos(a) * r * 0.42, y + std::sin(a) * r * 0.42);
    }
    strokePath(cr, hex(0xe0507a), 1.6);
    dot(cr, x, y, r * 0.16, hex(0xffd45a));
}

// Here (x, y) is the base of the petal, not its middle, and angle is in degrees, unlike the turn
// of sakura, which is in radians.
void looseSakuraPetal(cairo_t* cr, double x, double y, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle * kPi / 180);
    sakuraPetal(cr, size, size * 0.62);
    cairo_restore(cr);
    fillLinear(cr, 0, y - size, 0, y + size, {{0, hex(0xffe0e8)}, {1, hex(0xff9ab6)}});
    strokePath(cr, hex(0xd8607e), 2);
}

void skinSakura(cairo_t* cr) {
    // The leaf lies under the blossoms, and the smaller blossoms overlap the large one. The loose
    // petals are scattered clear of the group.
    leaf(cr, 118, 198, 15, -30);
    sakura(cr, 144, 196, 26, 0.2);
    sakura(cr, 176, 182, 17, 0.9);
    sakura(cr, 116, 220, 14, 0.5);
    looseSakuraPetal(cr, 320, 120, 14, 40);
    looseSakuraPetal(cr, 70, 118, 12, -30);
    looseSakuraPetal(cr, 350, 236, 11, 110);
    looseSakuraPetal(cr, 52, 300, 12, 200);
}

// ---- 11: swim ring and sunglasses ----
void swimRing(cairo_t* cr) {
    const double cx = 200, cy = 338;
    // Two ellipses under the even-odd rule, so the inner one is a hole for both fill and clip. The
    // hole sits 4 units higher, which makes the tube 16 thick at the back and 24 at the front.
    // Calling this changes the fill rule of the context, and swimRing sets it back at the end.
    auto ring = [=](cairo_t* c) {
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(c, cx, cy, 150, 42);
        ellipsePath(c, cx, cy - 4, 112, 22);
    };
    ring(cr);
    fillLinear(cr, 0, cy - 42, 0, cy + 42, {{0, kWhite}, {1, hex(0xf0e6ea)}});
    cairo_new_path(cr);
    cairo_save(cr);
    ring(cr);
    cairo_clip(cr);
    // Paints every other one of eight 45-degree wedges, beginning at 22.5 degrees. The radius of
    // 300 lies far outside the ring, so the wedges' straight outer edges are cut away by the clip.
    for (int i = 0; i < 8; i += 2) {
        const double a0 = i * kPi / 4 + kPi / 8, a1 = a0 + kPi / 4;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 300 * std::cos(a0), cy + 300 * std::sin(a0));
        cairo_line_to(cr, cx + 300 * std::cos(a1), cy + 300 * std::sin(a1));
        cairo_close_path(cr);
    }
    fillLinear(cr, 0, cy - 42, 0, cy + 42, {{0, hex(0xff8f9c)}, {1, hex(0xe8506a)}});
    cairo_new_path(cr);
    // The tube's roundness: light along its top, shade along its foot and inside the hole.
    ellipsePath(cr, cx, cy - 14, 132, 26);
    strokePath(cr, kWhite, 6, 0.55);
    ellipsePath(cr, cx, cy + 8, 146, 36);
    strokePath(cr, hex(0x8a2a3a), 8, 0.18);
    cairo_restore(cr);
    // The path is built again because the clip consumed it, and the stroke outlines both the outer
    // edge and the hole.
    ring(cr);
    strokePath(cr, hex(0xb8384e), kSkinLine);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void skinSummer(cairo_t* cr) {
    // The back of the ring goes behind the body: draw it only beside the body.
    cairo_save(cr);
    // The front half, from the ring's centre line at 338 downwards, is drawn in full over the pet.
    // This number and the one in the second clip have to match cy in swimRing, or the two halves
    // would no longer meet there.
    cairo_rectangle(cr, 0, 338, 400, 62);
    cairo_clip(cr);
    swimRing(cr);
    cairo_restore(cr);
    cairo_save(cr);
    // Under the even-odd rule, points inside both the rectangle and the body count twice and drop
    // out, so the upper half appears only outside the body. The rule has to be set before
    // cairo_clip, which reads it at that moment.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, 400, 338);
    grownBodyPath(cr);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    swimRing(cr);
    cairo_restore(cr);
    const Rgb frame = hex(0x3a3040);
    for (int side : {-1, 1}) {
        const double cx = 200 + side * 36;
        shaded(cr, [cx](cairo_t* c) { roundedRectPath(c, cx - 30, 190, 60, 38, 17); }, 190, 228, hex(0x6a5a8a),
               hex(0x2a2038), frame, 5);
        cairo_move_to(cr, cx - 16, 200);
        cairo_line_to(cr, cx - 4, 196);
        strokePath(cr, kWhite, 4, 0.8);
    }
    // The bridge. The lenses are 60 wide round x = 164 and 236, so their inner edges are at 194
    // and 206.
    cairo_move_to(cr, 194, 200);
    cairo_line_to(cr, 206, 200);
    strokePath(cr, frame, 5);
}

// ---- 12: autumn beret with a maple leaf ----
void mapleLeaf(cairo_t* cr, double x, double y, double r, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle * kPi / 180);
    // The stalk goes first and starts inside the leaf: the blade reaches down to 0.5 r in the
    // middle and hides the stretch from 0.3 r.
    cairo_move_to(cr, 0, r * 1.2);
    cairo_line_to(cr, 0, r * 0.3);
    strokePath(cr, hex(0x8a3a1c), 3);
    // The outline for radius 1 with the tip pointing up, mirrored about x = 0. A point changed on
    // one side needs its partner changed too.
    const double pts[][2] = {{0, -1},    {0.2, -0.45}, {0.55, -0.75}, {0.48, -0.25}, {1, -0.3},   {0.7, 0.1},
                             {0.85, 0.35}, {0.3, 0.3}, {0, 0.5},      {-0.3, 0.3},   {-0.85, 0.35}, {-0.7, 0.1},
                             {-1, -0.3}, {-0.48, -0.25}, {-0.55, -0.75}, {-0.2, -0.45}};
    cairo_move_to(cr, pts[0][0] * r, pts[0][1] * r);
    for (const auto& p : pts) cairo_line_to(cr, p[0] * r, p[1] * r);
    cairo_close_path(cr);
    // As in leaf, the path keeps its rotation while gradient and outline are set in canvas units.
    cairo_restore(cr);
    fillLinear(cr, 0, y - r, 0, y + r, {{0, hex(0xffa04a)}, {1, hex(0xe0401c)}});
    strokePath(cr, hex(0x9a2a10), 2.6);
}

void skinBeret(cairo_t* cr) {
    const Rgb ink = hex(0x7a2e1c);
    // The stem is one line stroked twice, 9 wide in ink and 4.5 in colour, which leaves 2.25 units
    // of edge on each side. It comes before the beret, which covers its foot.
    cairo_move_to(cr, 214, 128);
    cairo_curve_to(cr, 214, 118, 220, 112, 226, 110);
    strokePath(cr, ink, 9);
    cairo_move_to(cr, 214, 128);
    cairo_curve_to(cr, 214, 118, 220, 112, 226, 110);
    strokePath(cr, hex(0xd0683a), 4.5);
    auto beret = [](cairo_t* c) {
        cairo_move_to(c, 102, 194);
        cairo_curve_to(c, 74, 150, 146, 118, 218, 122);
        cairo_curve_to(c, 300, 126, 326, 168, 298, 194);
        cairo_curve_to(c, 232, 206, 160, 206, 102, 194);
        cairo_close_path(c);
    };
    shaded(cr, beret, 120, 204, hex(0xf09050), hex(0xb8482a), ink);
    cairo_move_to(cr, 112, 190);
    cairo_curve_to(cr, 160, 200, 240, 200, 290, 190);
    strokePath(cr, hex(0x9a3a20), 7);
    cairo_move_to(cr, 130, 160);
    cairo_curve_to(cr, 150, 140, 190, 132, 220, 134);
    strokePath(cr, hex(0xffc090), 4, 0.7);
    mapleLeaf(cr, 272, 172, 24, 20);
    mapleLeaf(cr, 298, 194, 14, 60);
}

// ---- 13: Santa hat with holly ----
void skinSanta(cairo_t* cr) {
    const Rgb ink = hex(0x9a1e2e);
    shaded(cr, [](cairo_t* c) {
        cairo_move_to(c, 124, 188);
        cairo_curve_to(c, 120, 136, 172, 106, 232, 114);
        cairo_curve_to(c, 282, 122, 314, 150, 326, 178);
        cairo_curve_to(c, 300, 160, 280, 164, 276, 188);
        cairo_close_path(c);
    }, 106, 190, hex(0xff6a72), hex(0xc8283a), ink);
    // Circles of radius 17 stand at most 26 apart, so they overlap and puff joins them into one
    // fur trim. Painted over the hat, it hides the hat's lower edge.
    puff(cr, {{{126, 188, 17}}, {{152, 192, 17}}, {{178, 194, 17}}, {{204, 194, 17}}, {{230, 193, 17}},
              {{256, 190, 17}}, {{278, 186, 16}}},
         kWhite, hex(0xe6e0dc), hex(0xb8aaa6), 170, 212);
    // The bobble is centred on the drooping tip at (326, 178) and covers it.
    puff(cr, {{{326, 180, 19}}}, kWhite, hex(0xe6e0dc), hex(0xb8aaa6), 160, 200);
    leaf(cr, 146, 168, 13, -20);
    leaf(cr, 168, 162, 13, 30);
    dot(cr, 156, 172, 6, hex(0xe8283a));
    dot(cr, 163, 176, 5, hex(0xe8283a));
    softSpot(cr, 190, 130, 20, 8, kWhite, 0.45);
}

// ---- 14: witch hat with a pumpkin ----
void pumpkin(cairo_t* cr, double x, double y, double r) {
    const Rgb ink = hex(0x9a4a10);
    cairo_move_to(cr, x, y - r * 0.8);
    cairo_line_to(cr, x + 3, y - r * 1.25);
    strokePath(cr, hex(0x4a7a2a), 5);
    // The outer lobes come first and the middle one last, so it overlaps both and the pumpkin
    // looks ribbed. For r = 20 the side lobes are shifted by 9 and reach 21.4 from the centre.
    for (double dx : {-0.45, 0.45, 0.0}) {
        ellipsePath(cr, x + dx * r, y, r * 0.62, r * 0.82);
        fillLinear(cr, 0, y - r, 0, y + r, {{0, hex(0xffb04a)}, {1, hex(0xe86a1a)}});
        strokePath(cr, ink, 2.6);
    }
    // Eyes and mouth are collected in one path and filled together after the loop.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, x + side * r * 0.38, y - r * 0.22);
        cairo_line_to(cr, x + side * r * 0.18, y + r * 0.02);
        cairo_line_to(cr, x + side * r * 0.5, y + r * 0.02);
        cairo_close_path(cr);
    }
    cairo_move_to(cr, x - r * 0.4, y + r * 0.28);
    cairo_curve_to(cr, x - r * 0.2, y + r * 0.5, x + r * 0.2, y + r * 0.5, x + r * 0.4, y + r * 0.28);
    cairo_close_path(cr);
    setColour(cr, hex(0x5a2a0a));
    cairo_fill(cr);
}

void skinWitchHat(cairo_t* cr) {
    const Rgb ink = hex(0x1a1428);
    shaded(cr, [](cairo_t* c) { ellipsePath(c, 200, 190, 112, 21); }, 170, 211, hex(0x5a4a7a), hex(0x2a2040), ink);
    auto cone = [](cairo_t* c) {
        cairo_move_to(c, 260, 188);
        cairo_curve_to(c, 248, 140, 222, 92, 172, 58);
        cairo_curve_to(c, 154, 46, 132, 52, 124, 66);
        cairo_curve_to(c, 142, 62, 156, 70, 160, 84);
        cairo_curve_to(c, 162, 120, 148, 150, 138, 188);
        cairo_curve_to(c, 178, 196, 220, 196, 260, 188);
        cairo_close_path(c);
    };
    shaded(cr, cone, 50, 194, hex(0x6a5a8e), hex(0x2a2040), ink);
    cairo_save(cr);
    cone(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 120, 164, 160, 18);
    setColour(cr, hex(0xff9a3a));
    cairo_fill(cr);
    cairo_restore(cr);
    cone(cr);
    strokePath(cr, ink, kSkinLine);
    // The buckle is drawn after the clip is lifted and frames the band: it runs from y = 162 to
    // 184, the band from 164 to 182.
    roundedRectPath(cr, 186, 162, 28, 22, 4);
    strokePath(cr, hex(0xffd45a), 4);
    pumpkin(cr, 276, 186, 20);
    softSpot(cr, 178, 110, 8, 20, kWhite, 0.25);
}

// ---- 15: ninja headband and mask ----
void skinNinja(cairo_t* cr) {
    const Rgb navy = hex(0x34446e), ink = hex(0x1a2240);
    cairo_save(cr);
    // Clipping to the body lets the mask be a rough shape that is too wide; its sides end exactly
    // at the pet's outline.
    grownBodyPath(cr);
    cairo_clip(cr);
    shaded(cr, [](cairo_t* c) {
        cairo_move_to(c, 60, 300);
        cairo_curve_to(c, 120, 276, 280, 276, 340, 300);
        cairo_line_to(c, 340, 400);
        cairo_line_to(c, 60, 400);
        cairo_close_path(c);
    }, 284, 360, hex(0x4a5c8a), hex(0x242e52), ink);
    // Three folds, each 18 lower and 20 shorter at both ends than the last: x runs from 120 to
    // 280, then 140 to 260, then 160 to 240.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 120 + i * 20, 300 + i * 18);
        cairo_curve_to(cr, 170 + i * 10, 292 + i * 18, 230 - i * 10, 292 + i * 18, 280 - i * 20, 300 + i * 18);
    }
    strokePath(cr, hex(0x5a6ea0), 2.2, 0.7);
    cairo_restore(cr);
    // The second tail is 30 lower at its free end but only 9 at the knot, so the two fan out. They
    // come before the headband, which covers their roots.
    for (int tail = 0; tail < 2; ++tail) {
        shaded(cr, [tail](cairo_t* c) {
            const double dy = tail * 30;
            cairo_move_to(c, 312, 236 + dy * 0.3);
            cairo_curve_to(c, 340, 226 + dy, 360, 232 + dy, 382, 222 + dy);
            cairo_line_to(c, 376, 240 + dy);
            cairo_curve_to(c, 356, 250 + dy, 338, 246 + dy, 314, 254 + dy * 0.3);
            cairo_close_path(c);
        }, 220, 280, lighter(navy, 0.2), navy, ink);
    }
    auto band = [](cairo_t* c) {
        cairo_move_to(c, 76, 250);
        cairo_curve_to(c, 130, 206, 270, 206, 324, 250);
        cairo_line_to(c, 326, 270);
        cairo_curve_to(c, 270, 228, 130, 228, 74, 270);
        cairo_close_path(c);
    };
    shaded(cr, band, 210, 270, lighter(navy, 0.25), navy, ink);
    shaded(cr, [](cairo_t* c) { roundedRectPath(c, 176, 212, 48, 26, 6); }, 212, 238, hex(0xf2f4f8), hex(0xa9b3c2),
           hex(0x5f6a7c), 3);
    cairo_move_to(cr, 192, 226);
    cairo_curve_to(cr, 194, 218, 206, 218, 208, 225);
    cairo_curve_to(cr, 206, 232, 198, 230, 200, 225);
    strokePath(cr, hex(0x5f6a7c), 2.4);
}

// ---- 16: samurai kabuto ----
void skinKabuto(cairo_t* cr) {
    const Rgb ink = hex(0x4a1018);
    // The neck guards go first so that the helmet and its gold rim overlap their inner corners.
    for (int side : {-1, 1}) {
        shaded(cr, [side](cairo_t* c) {
            cairo_move_to(c, 200 + side * 84, 196);
            cairo_line_to(c, 200 + side * 112, 190);
            cairo_line_to(c, 200 + side * 118, 236);
            cairo_line_to(c, 200 + side * 92, 232);
            cairo_close_path(c);
        }, 190, 236, hex(0xc84a4a), hex(0x8a2028), ink);
    }
    auto bowl = [](cairo_t* c) {
        cairo_move_to(c, 116, 204);
        cairo_curve_to(c, 116, 118, 284, 118, 284, 204);
        cairo_close_path(c);
    };
    shaded(cr, bowl, 130, 204, hex(0x5a5a78), hex(0x26263a), hex(0x12121e));
    cairo_save(cr);
    bowl(cr);
    cairo_clip(cr);
    // Seven ribs that spread from x = 170 to 230 at the top to 122 to 278 at the rim. They start
    // at y = 130, above the bowl's highest point of 139.5, and the clip trims them.
    for (int i = -3; i <= 3; ++i) {
        cairo_move_to(cr, 200 + i * 10, 130);
        cairo_curve_to(cr, 200 + i * 18, 150, 200 + i * 24, 180, 200 + i * 26, 204);
    }
    strokePath(cr, hex(0x8a8aa8), 2, 0.6);
    cairo_restore(cr);
    // The rim, from y = 192 to 208, hides the straight lower edge of the bowl at 204.
    goldShape(cr, [](cairo_t* c) { roundedRectPath(c, 108, 192, 184, 16, 8); }, 192, 208);
    for (int side : {-1, 1}) {
        goldShape(cr, [side](cairo_t* c) {
            cairo_move_to(c, 200 + side * 6, 166);
            cairo_curve_to(c, 200 + side * 36, 150, 200 + side * 58, 110, 200 + side * 54, 56);
            cairo_curve_to(c, 200 + side * 44, 100, 200 + side * 26, 136, 200 + side * 4, 150);
            cairo_close_path(c);
        }, 56, 166);
    }
    // The disc is painted over the roots of both horns, and the gem over the disc.
    ellipsePath(cr, 200, 170, 15, 15);
    fillGold(cr, 155, 185);
    strokePath(cr, kGold.ink, 3);
    gem(cr, 200, 170, 6, hex(0xe8404a));
}

// ---- 17: angel halo and wings ----
void wing(cairo_t* cr, int side) {
    cairo_save(cr);
    // Mirrors about x = 200 when side is -1, so 96 becomes 304; with side 1 the three steps cancel
    // out. The shape below is therefore written only once, for the left wing.
    cairo_translate(cr, 200, 0);
    cairo_scale(cr, side, 1);
    cairo_translate(cr, -200, 0);
    auto shape = [](cairo_t* c) {
        cairo_move_to(c, 96, 236);
        cairo_curve_to(c, 74, 198, 38, 198, 28, 222);
        cairo_curve_to(c, 22, 240, 32, 252, 42, 252);
        cairo_curve_to(c, 30, 266, 38, 282, 54, 278);
        cairo_curve_to(c, 50, 294, 68, 304, 96, 282);
        cairo_close_path(c);
    };
    shaded(cr, shape, 200, 300, kWhite, hex(0xdceaf8), hex(0x8aa0c0));
    cairo_move_to(cr, 90, 246);
    cairo_curve_to(cr, 72, 236, 56, 238, 44, 250);
    cairo_move_to(cr, 92, 266);
    cairo_curve_to(cr, 78, 262, 68, 268, 58, 276);
    strokePath(cr, hex(0xa8bcd8), 2.4);
    cairo_restore(cr);
}

void skinAngel(cairo_t* cr) {
    wing(cr, 1);
    wing(cr, -1);
    softSpot(cr, 200, 46, 76, 26, hex(0xfff4b8), 0.8);
    // The even-odd rule cuts the inner ellipse out of the outer one, and the stroke then inks both
    // edges. It is set back to winding below because later drawing on this context would inherit
    // it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ellipsePath(cr, 200, 46, 60, 15);
    ellipsePath(cr, 200, 46, 46, 8);
    fillGold(cr, 30, 62);
    strokePath(cr, kGold.ink, 2.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The gloss runs along the ring's upper left.
    cairo_new_path(cr);
    cairo_save(cr);
    // A unit circle stretched to 53 by 11.5 is the ellipse midway between the ring's edges: (60 +
    // 46) / 2 and (15 + 8) / 2. The scale is undone before the stroke, or the line would be
    // stretched as well.
    cairo_translate(cr, 200, 46);
    cairo_scale(cr, 53, 11.5);
    cairo_arc(cr, 0, 0, 1, kPi * 1.1, kPi * 1.45);
    cairo_restore(cr);
    strokePath(cr, kWhite, 2.4, 0.85);
}

// ---- 18: king's crown and ermine collar ----
void ermineCollar(cairo_t* cr) {
    // Neighbouring circles overlap, so the collar reads as a single piece of fur.
    puff(cr, {{{84, 306, 22}}, {{116, 322, 24}}, {{154, 332, 24}}, {{200, 336, 25}}, {{246, 332, 24}},
              {{284, 322, 24}}, {{316, 306, 22}}},
         kWhite, hex(0xeae4e0), hex(0xb0a6a0), 290, 360);
    const double spots[][2] = {{100, 316}, {150, 336}, {200, 344}, {250, 336}, {300, 316}};
    // Each tail is a drop from 7 above its point to 8 below, filled before the next begins.
    for (const auto& s : spots) {
        cairo_move_to(cr, s[0], s[1] - 7);
        cairo_curve_to(cr, s[0] - 6, s[1], s[0] - 3, s[1] + 6, s[0], s[1] + 8);
        cairo_curve_to(cr, s[0] + 3, s[1] + 6, s[0] + 6, s[1], s[0], s[1] - 7);
        setColour(cr, hex(0x2a2228));
        cairo_fill(cr);
    }
}

void skinKing(cairo_t* cr) {
    // Only the edges of the cape that show beside the body. The collar is drawn next and covers
    // their tops.
    for (int side : {-1, 1}) {
        shaded(cr, [side](cairo_t* c) {
            cairo_move_to(c, 200 + side * 112, 300);
            cairo_curve_to(c, 200 + side * 138, 320, 200 + side * 146, 350, 200 + side * 140, 372);
            cairo_line_to(c, 200 + side * 112, 364);
            cairo_close_path(c);
        }, 300, 372, hex(0xe84a5a), hex(0x9a1e34), hex(0x6a1020));
    }
    ermineCollar(cr);
    auto crown = [](cairo_t* c) {
        cairo_move_to(c, 146, 190);
        cairo_line_to(c, 138, 122);
        cairo_line_to(c, 170, 152);
        cairo_line_to(c, 200, 108);
        cairo_line_to(c, 230, 152);
        cairo_line_to(c, 262, 122);
        cairo_line_to(c, 254, 190);
        cairo_curve_to(c, 220, 198, 180, 198, 146, 190);
        cairo_close_path(c);
    };
    goldShape(cr, crown, 108, 196);
    // The lower band is a second gold shape with its own, shorter gradient, which makes it stand
    // out from the crown. It shares the crown's bottom edge, so those points have to change in
    // both.
    goldShape(cr, [](cairo_t* c) {
        cairo_move_to(c, 144, 174);
        cairo_curve_to(c, 180, 182, 220, 182, 256, 174);
        cairo_line_to(c, 254, 190);
        cairo_curve_to(c, 220, 198, 180, 198, 146, 190);
        cairo_close_path(c);
    }, 170, 196);
    // The balls sit on the crown's three points; the coordinates repeat those in the crown path.
    for (const auto& tip : {std::array<double, 2>{138, 122}, {200, 108}, {262, 122}}) {
        ellipsePath(cr, tip[0], tip[1], 7, 7);
        fillRadial(cr, tip[0] - 2, tip[1] - 2, 0, 7, {{0, kWhite}, {1, hex(0xf5c542)}});
        strokePath(cr, kGold.ink, 2.2);
    }
    gem(cr, 200, 156, 10, hex(0xe8404a));
    gem(cr, 166, 184, 6, hex(0x4a8ae8));
    gem(cr, 234, 184, 6, hex(0x3ab878));
}

// ---- 19: rainbow star tiara ----
void skinRainbowTiara(cairo_t* cr) {
    const std::array<Rgb, 5> rainbow = {hex(0xff7a8a), hex(0xffb45a), hex(0xffe066), hex(0x8ad87a), hex(0x7ab4f0)};
    cairo_new_path(cr);
    // As with the headphones, the same arc is stroked wide in ink and then narrower in metal,
    // leaving 2.5 units of edge on each side.
    cairo_arc(cr, 200, 250, 92, kPi * 1.2, kPi * 1.8);
    strokePath(cr, kSilver.ink, 12);
    cairo_arc(cr, 200, 250, 92, kPi * 1.2, kPi * 1.8);
    cairo_set_line_width(cr, 7);
    cairo_pattern_t* silver = createMetalPattern(kSilver, 150, 190);
    cairo_set_source(cr, silver);
    cairo_stroke(cr);
    cairo_pattern_destroy(silver);
    for (int i = 0; i < 5; ++i) {
        // At i = 2 the angle is 1.5 pi, the top of the arc, where the big star stands, so that gem
        // is left out. The others keep their places and colours.
        if (i == 2) continue;
        const double a = kPi * (1.28 + i * 0.11);
        gem(cr, 200 + 92 * std::cos(a), 250 + 92 * std::sin(a) - 6, 7.5, rainbow[static_cast<size_t>(i)]);
    }
    softSpot(cr, 200, 132, 50, 46, hex(0xfff4b8), 0.7);
    starPath(cr, 200, 134, 40, 18, 5);
    cairo_pattern_t* prism = cairo_pattern_create_linear(170, 100, 230, 170);
    // Spreads the colours evenly from 0 to 1, here in steps of 0.25. The division needs at least
    // two colours.
    for (size_t i = 0; i < rainbow.size(); ++i) {
        const Rgb& c = rainbow[i];
        cairo_pattern_add_color_stop_rgb(prism, static_cast<double>(i) / (rainbow.size() - 1), c.r, c.g, c.b);
    }
    cairo_set_source(cr, prism);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(prism);
    strokePath(cr, hex(0x9a6ac0), 3.5);
    starPath(cr, 200, 134, 22, 10, 5);
    setColour(cr, kWhite, 0.45);
    cairo_fill(cr);
    dot(cr, 190, 122, 4.5, kWhite, 0.9);
    twinkle(cr, 142, 108, 12);
    twinkle(cr, 262, 100, 10);
    twinkle(cr, 250, 64, 7);
    twinkle(cr, 120, 150, 7);
}

using SkinPaint = void (*)(cairo_t*);

// The position in this table is the skin's number and ends up in the file names, so a change of
// order gives existing numbers other outfits. Too many entries do not compile, but too few leave
// null pointers at the end, so kSkinCount has to grow together with the list.
constexpr std::array<SkinPaint, kSkinCount> kSkins = {
    skinRibbon,   skinKindergartenHat, skinGlasses, skinScarf,  skinStrawHat, skinChefHat,    skinFlowerCrown,
    skinPirateHat, skinWizardHat,      skinHeadphones, skinSakura, skinSummer, skinBeret,     skinSanta,
    skinWitchHat, skinNinja,           skinKabuto,  skinAngel,  skinKing,     skinRainbowTiara,
};

void drawSkin(cairo_t* cr, SkinPaint paint) {
    // The shadow is made from the same painter and lies under the outfit. A painter must therefore
    // give the same result on each run and not leave a clip, transform or fill rule behind.
    softShadowOf(cr, paint, 0, 5, 10, kInk, 0.22);
    paint(cr);
}

constexpr int kIconSize = 160;

// The whole pet canvas shrunk into the icon, with the pet standing on a soft shadow.
void drawSkinIcon(cairo_t* cr, double w, double, SkinPaint paint) {
    // Only the width counts, as canvas and icon are both square: at 160 wide the factor is 160 /
    // kCanvas. From here on canvas coordinates apply, and ground shadow, pet and outfit are
    // layered in that order.
    const double scale = w / kCanvas;
    cairo_scale(cr, scale, scale);
    softSpot(cr, kGround.x, kGround.y + 2, 120, 16, kInk, 0.3);
    drawGrownPet(cr);
    drawSkin(cr, paint);
}

std::string numberedPath(const char* pattern, int index) {
    // pattern must contain exactly one int conversion. The longest name in use, such as
    // pet/skin_icon_19.png, has 20 characters; snprintf would cut off anything beyond 39.
    char path[40];
    std::snprintf(path, sizeof path, pattern, index);
    return path;
}

}  // namespace

PictureList skinPictures() {
    PictureList pictures;
    // First the outfits alone at canvas size, without the pet, then the icons with the pet in a
    // second loop. The list holds 2 * kSkinCount pictures, skin i at index i and its icon at
    // kSkinCount + i.
    for (int i = 0; i < kSkinCount; ++i) {
        const SkinPaint paint = kSkins[static_cast<size_t>(i)];
        // The painter is captured by value because the picture keeps the function beyond this turn
        // of the loop, when the local variable is gone.
        pictures.push_back(logicalPicture(numberedPath("pet/skin_%02d.png", i), kCanvas, kCanvas,
                                          [paint](cairo_t* cr, double, double) { drawSkin(cr, paint); }));
    }
    for (int i = 0; i < kSkinCount; ++i) {
        const SkinPaint paint = kSkins[static_cast<size_t>(i)];
        pictures.push_back(logicalPicture(numberedPath("pet/skin_icon_%02d.png", i), kIconSize, kIconSize,
                                          [paint](cairo_t* cr, double w, double h) { drawSkinIcon(cr, w, h, paint); }));
    }
    return pictures;
}

}  // namespace artgen
