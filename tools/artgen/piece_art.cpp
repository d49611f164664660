// Drawing of one piece, layer by layer, in a 100-unit design box:
// ground shadow, ears, rice body, face, then the topping and the rank's extras.
#include "tools/artgen/piece_art.h"

#include <array>
#include <string>

#include "tools/artgen/paint.h"
#include "tools/artgen/toppings.h"

namespace artgen {

namespace {

// Draws each kind of piece at each rank as one layered figure. piecePictures makes a picture per
// kind and rank, and its draw function later calls drawPiece, which looks up the topping, maps the
// design box onto the canvas and paints from back to front; the order of those calls decides what
// covers what. The rank sets the figure's size and, through the thresholds below, its extras. Ears
// and body come from shared outline functions used for fills, rims and clips, and helpers that
// change the transform or clip restore it before they return.
constexpr double kLine = 2.3;
const Rgb kBlushPink = hex(0xff8fa6);

// Rank thresholds at which each extra first appears; every higher rank keeps it.
constexpr int kBiggerToppingRank = 1;
constexpr int kGarnishRank = 2;
constexpr int kNoriBeltRank = 3;
constexpr int kGoldRank = 4;
// This rank also turns on the sparkles around the figure.
constexpr int kCrownRank = 5;

// Middle of the figure from ear tips (with gold rim) to the ground shadow.
constexpr double kFigureCentreY = 49;

// The factor applies to everything drawTopping paints, so the leaf, sesame and crown grow along
// with the topping.
constexpr double kBiggerToppingScale = 1.14;

// Point the topping grows about when it is enlarged.
constexpr double kToppingPivotX = 50;
// The pivot stays where it is while the rest moves away from it: a point at y = 20 goes to 40 - 20
// * 1.14 = 17.2.
constexpr double kToppingPivotY = 40;

// The outline is symmetric about x = 50 and covers x = 8 to 92 and y = 34 to 96. It is only added
// to the current path, so callers choose whether to fill, stroke or clip, and can combine it with
// other outlines.
void bodyPath(cairo_t* cr) {
    cairo_move_to(cr, 50, 96);
    cairo_curve_to(cr, 22, 96, 8, 92, 8, 72);
    cairo_curve_to(cr, 8, 50, 26, 34, 50, 34);
    cairo_curve_to(cr, 74, 34, 92, 50, 92, 72);
    cairo_curve_to(cr, 92, 92, 78, 96, 50, 96);
    cairo_close_path(cr);
}

// Centre in design units and tilt in degrees.
struct Ear {
    double x, y, angle;
};
// The ears reach down to about y = 40, below the body's top at 34, so the body painted after them
// hides their lower ends.
constexpr Ear kEars[] = {{35, 21, -14}, {65, 21, 14}};

void earPath(cairo_t* cr, const Ear& ear) { ellipsePath(cr, ear.x, ear.y, 8.5, 19, ear.angle); }

void drawGroundShadow(cairo_t* cr) { softSpot(cr, 50, 96.5, 38, 4.2, kInk, 0.3); }

// Must run before the ears and body, which cover the inner half of these strokes. Outside the
// outline 4.5 units remain: the ink line takes the first 1.15, gold shows up to 3.1, and the
// darker edge is beyond that.
void drawGoldRim(cairo_t* cr) {
    for (const Ear& ear : kEars) earPath(cr, ear);
    bodyPath(cr);
    cairo_set_line_width(cr, 9.0);
    setColour(cr, hex(0xb27612));
    // Keeps the joined ear and body outline for the narrower gold stroke.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 6.2);
    cairo_pattern_t* gold = createGoldPattern(0, 100);
    cairo_set_source(cr, gold);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
}

void drawEars(cairo_t* cr) {
    for (const Ear& ear : kEars) {
        earPath(cr, ear);
        fillLinear(cr, 0, 2, 0, 40, {{0, kWhite}, {1, hex(0xf1e7dc)}});
        strokePath(cr, kInk, kLine);
        cairo_save(cr);
        // The origin moves to the inner ear first, so that the rotation turns it about its own
        // centre and the gradient follows the tilt.
        cairo_translate(cr, ear.x, ear.y + 2.5);
        cairo_rotate(cr, ear.angle * 3.14159265 / 180);
        ellipsePath(cr, 0, 0, 4.2, 13);
        fillLinear(cr, 0, -13, 0, 13, {{0, hex(0xffd0d8)}, {1, hex(0xffa9bb)}});
        cairo_new_path(cr);
        cairo_restore(cr);
    }
}

void drawRiceGrains(cairo_t* cr) {
    // Each row holds a centre and an angle in degrees. The grains are painted under drawBody's
    // clip, which trims any that cross the edge.
    const double grains[][3] = {{18, 64, 35}, {14.5, 78, -15}, {24, 88, 12}, {83, 63, -35},
                                {86, 78, 18},  {75, 89, -12}, {62, 92, 5},  {38, 92.5, -5}};
    for (const auto& g : grains) {
        ellipsePath(cr, g[0], g[1], 2.7, 1.35, g[2]);
        setColour(cr, kWhite, 0.9);
        cairo_fill_preserve(cr);
        strokePath(cr, hex(0xd9c7b5), 0.8, 0.85);
    }
}

void drawBody(cairo_t* cr) {
    bodyPath(cr);
    fillRadialOffset(cr, 38, 50, 2, 46, 60, 54,
                     {{0, kWhite}, {0.55, hex(0xfdf9f3)}, {1, hex(0xeadccc)}});
    cairo_save(cr);
    // The clip uses up the outline that the fill above left in place, so it has to be built again
    // for the ink line at the end.
    cairo_clip(cr);
    // The shade is fully transparent down to y = 76, two units below the rectangle's top, so that
    // edge does not show.
    cairo_rectangle(cr, 0, 74, 100, 26);
    fillLinear(cr, 0, 76, 0, 97, {{0, hex(0xd8c2ae), 0}, {1, hex(0xd8c2ae), 0.55}});
    cairo_new_path(cr);
    drawRiceGrains(cr);
    softSpot(cr, 20, 60, 5, 9, kWhite, 0.95);
    cairo_restore(cr);
    // Stroked after the clip is lifted, so that the line keeps its full width and covers the
    // trimmed edges of shade and grains.
    bodyPath(cr);
    strokePath(cr, kInk, kLine);
}

// The belt is drawn across the full 100 units and cut to the body by the clip. Its curves sag by
// three quarters of their control points' drop, so in the middle it runs from y = 88 to 97,
// slightly past the body's bottom at 96.
void drawNoriBelt(cairo_t* cr) {
    auto belt = [](cairo_t* c) {
        cairo_move_to(c, 0, 82);
        cairo_curve_to(c, 30, 90, 70, 90, 100, 82);
        cairo_line_to(c, 100, 91);
        cairo_curve_to(c, 70, 99, 30, 99, 0, 91);
        cairo_close_path(c);
    };
    cairo_save(cr);
    bodyPath(cr);
    cairo_clip(cr);
    belt(cr);
    fillLinear(cr, 0, 84, 0, 97, {{0, hex(0x3b5045)}, {0.5, hex(0x293a31)}, {1, hex(0x1b2721)}});
    cairo_new_path(cr);
    cairo_move_to(cr, 4, 85.5);
    cairo_curve_to(cr, 30, 92.5, 70, 92.5, 96, 85.5);
    strokePath(cr, hex(0x86a294), 1.0, 0.55);
    belt(cr);
    strokePath(cr, hex(0x18211c), 1.3);
    cairo_restore(cr);
    // The belt covered the inner half of the body's outline, so the line is drawn again.
    bodyPath(cr);
    strokePath(cr, kInk, kLine);
}

void drawFace(cairo_t* cr) {
    softSpot(cr, 28, 76.5, 7, 4, kBlushPink, 0.6);
    softSpot(cr, 72, 76.5, 7, 4, kBlushPink, 0.6);
    for (double x : {38.5, 61.5}) {
        ellipsePath(cr, x, 69, 3.2, 4.0);
        setColour(cr, hex(0x3a2424));
        cairo_fill(cr);
        // Both eyes have their highlight at the upper left instead of mirrored, as if lit from one
        // side.
        ellipsePath(cr, x - 1.1, 67.5, 1.35, 1.35);
        setColour(cr, kWhite);
        cairo_fill(cr);
        ellipsePath(cr, x + 1.0, 70.9, 0.6, 0.6);
        setColour(cr, kWhite, 0.85);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 45.8, 74.4);
    cairo_curve_to(cr, 46.4, 77.6, 49.6, 77.6, 50, 75.0);
    cairo_curve_to(cr, 50.4, 77.6, 53.6, 77.6, 54.2, 74.4);
    strokePath(cr, hex(0x5a3530), 1.4);
}

void drawToppingShadow(cairo_t* cr, const Topping& topping) {
    cairo_save(cr);
    bodyPath(cr);
    cairo_clip(cr);
    softShadow(cr, topping.shape, 0, 3, 5, kInk, 0.35);
    cairo_restore(cr);
}

void drawShisoLeaf(cairo_t* cr) {
    cairo_save(cr);
    // Cairo applies these steps to the leaf in reverse order: its point (26, 48) goes to the
    // origin, the leaf is enlarged and turned there, and the point ends up at (30, 47).
    cairo_translate(cr, 30, 47);
    cairo_rotate(cr, 0.16);
    cairo_scale(cr, 1.2, 1.25);
    cairo_translate(cr, -26, -48);
    auto leaf = [](cairo_t* c) {
        cairo_move_to(c, 26, 46);
        cairo_curve_to(c, 19, 38, 10, 36, 5, 40);
        cairo_curve_to(c, 8, 48, 17, 54, 26, 50);
        cairo_close_path(c);
    };
    leaf(cr);
    fillLinear(cr, 2, 38, 26, 52, {{0, hex(0x9be07a)}, {1, hex(0x4e9f45)}});
    strokePath(cr, hex(0x2f6a30), 1.6);
    cairo_move_to(cr, 25, 48);
    cairo_curve_to(cr, 18, 45, 11, 42, 7, 40.5);
    // Each x starts one vein upwards and one downwards. The start drops by 0.45 per unit so that
    // it stays on the curved midrib: 42 at x = 11 and 46.05 at x = 20.
    for (double x : {11.0, 15.5, 20.0}) {
        cairo_move_to(cr, x, 42 + (x - 11) * 0.45);
        cairo_line_to(cr, x - 2.5, 39 + (x - 11) * 0.3);
        cairo_move_to(cr, x, 42 + (x - 11) * 0.45);
        cairo_line_to(cr, x - 1.5, 46 + (x - 11) * 0.35);
    }
    strokePath(cr, hex(0xd9f5c4), 0.9, 0.9);
    cairo_restore(cr);
}

void drawSesame(cairo_t* cr) {
    const double seeds[][3] = {{37, 31.5, 25}, {44.5, 29, -15}, {54, 28.6, 12}, {61.5, 30.5, -28}, {68, 34, 15}};
    for (const auto& s : seeds) {
        ellipsePath(cr, s[0], s[1], 1.9, 1.05, s[2]);
        setColour(cr, hex(0xfff3d6));
        cairo_fill_preserve(cr);
        strokePath(cr, hex(0x8c6a45), 0.55);
    }
}

void drawCrown(cairo_t* cr, double baseY, const Rgb& gem) {
    const double y = baseY + 1.5;
    cairo_save(cr);
    // Scaling about the base line keeps the crown seated while it grows upwards. The middle tip
    // rises 13 * 1.35 = 17.55 units, or about 20 with the topping's own enlargement.
    cairo_translate(cr, 50, y);
    cairo_scale(cr, 1.35, 1.35);
    cairo_translate(cr, -50, -y);
    auto crown = [y](cairo_t* c) {
        cairo_move_to(c, 40.5, y);
        cairo_line_to(c, 38.5, y - 10);
        cairo_line_to(c, 44.5, y - 5.5);
        cairo_line_to(c, 50, y - 13);
        cairo_line_to(c, 55.5, y - 5.5);
        cairo_line_to(c, 61.5, y - 10);
        cairo_line_to(c, 59.5, y);
        cairo_close_path(c);
    };
    softShadow(cr, crown, 0, 1.5, 3, kInk, 0.35);
    crown(cr);
    fillGold(cr, y - 13, y);
    strokePath(cr, hex(0xa36a10), 1.3);
    for (const auto& tip : {std::array<double, 3>{38.5, y - 10, 1.7}, {50, y - 13, 2.0}, {61.5, y - 10, 1.7}}) {
        ellipsePath(cr, tip[0], tip[1], tip[2], tip[2]);
        fillRadial(cr, tip[0] - 0.5, tip[1] - 0.5, 0, tip[2], {{0, kWhite}, {1, hex(0xf5c542)}});
        strokePath(cr, hex(0xa36a10), 0.8);
    }
    ellipsePath(cr, 50, y - 4.2, 2.3, 2.6);
    fillRadial(cr, 49.3, y - 5, 0.2, 2.6, {{0, lighter(gem, 0.7)}, {1, deeper(gem, 0.15)}});
    strokePath(cr, deeper(gem, 0.6), 0.8);
    cairo_restore(cr);
}

void drawSparkles(cairo_t* cr, const Rgb& tint) {
    // Each row holds a centre and a size. Only the glow behind a star takes the kind's colour; the
    // star itself stays gold.
    const double sparkles[][3] = {{8, 13, 7.5}, {92, 22, 5.5}, {95, 60, 4.0}, {4, 66, 4.5}, {85, 4, 3.5}};
    for (const auto& s : sparkles) {
        softSpot(cr, s[0], s[1], s[2] * 1.6, s[2] * 1.6, lighter(tint, 0.3), 0.5);
        starPath(cr, s[0], s[1], s[2], s[2] * 0.28, 4);
        fillRadial(cr, s[0], s[1], 0, s[2], {{0, kWhite}, {0.5, hex(0xfff4b8)}, {1, hex(0xffc83a)}});
        strokePath(cr, hex(0xe0a020), 0.6, 0.8);
    }
}

void drawTopping(cairo_t* cr, const Topping& topping, const KindRow& kind, int rank) {
    cairo_save(cr);
    // The enlargement stays in force until the restore at the end, and the leaf must come before
    // the topping and the sesame after it.
    if (rank >= kBiggerToppingRank) {
        cairo_translate(cr, kToppingPivotX, kToppingPivotY);
        cairo_scale(cr, kBiggerToppingScale, kBiggerToppingScale);
        cairo_translate(cr, -kToppingPivotX, -kToppingPivotY);
    }
    drawToppingShadow(cr, topping);
    if (rank >= kGarnishRank) drawShisoLeaf(cr);
    topping.paint(cr);
    if (rank >= kGarnishRank) drawSesame(cr);
    if (rank >= kCrownRank) drawCrown(cr, topping.crownBaseY, kind.sub);
    cairo_restore(cr);
}

}  // namespace

// Grows evenly from 0.68 at rank 0 to 0.96 at the highest rank. The product is already a double
// when it is divided, so no fraction is lost.
double figureScale(int rank) { return 0.68 + (0.96 - 0.68) * rank / (kRankCount - 1); }

void drawPiece(cairo_t* cr, const KindRow& kind, int rank, double size) {
    const Topping& topping = toppingFor(kind.key);
    cairo_save(cr);
    // Puts the design point (50, 49) at the canvas centre. With a size of 200 and a scale of 0.96
    // a unit is 1.92 pixels, so the ground shadow's centre at y = 96.5 lands at about 191.
    cairo_translate(cr, size / 2, size / 2);
    cairo_scale(cr, size * figureScale(rank) / 100, size * figureScale(rank) / 100);
    cairo_translate(cr, -50, -kFigureCentreY);
    drawGroundShadow(cr);
    if (rank >= kGoldRank) drawGoldRim(cr);
    drawEars(cr);
    drawBody(cr);
    if (rank >= kNoriBeltRank) drawNoriBelt(cr);
    drawFace(cr);
    drawTopping(cr, topping, kind, rank);
    if (rank >= kCrownRank) drawSparkles(cr, kind.sub);
    cairo_restore(cr);
}

PictureList piecePictures(const std::vector<KindRow>& kinds) {
    PictureList pictures;
    for (const KindRow& kind : kinds) {
        for (int rank = 0; rank < kRankCount; ++rank) {
            // These pictures bypass logicalPicture and are sized directly in pixels. The lambda
            // copies the kind row, since it may run after the caller's list is gone.
            pictures.push_back({"pieces/piece_" + std::to_string(kind.kind) + "_" + std::to_string(rank) + ".png",
                                kPieceCanvasPixels, kPieceCanvasPixels, [kind, rank](Canvas& canvas) {
                                    drawPiece(canvas.cr(), kind, rank, kPieceCanvasPixels);
                                }});
        }
    }
    return pictures;
}

}  // namespace artgen
