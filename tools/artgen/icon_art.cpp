// Icon drawings in logical units. Tab glyphs are white with see-through details, since
// the game tints them; badges, crowns and the verified seal carry their own colours.
#include "tools/artgen/icon_art.h"

#include <array>
#include <cmath>
#include <string>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {

// For details that should stay opaque and show as a darker shade, where cutOut would leave a hole.
const Rgb kDetailGrey = hex(0xd6d6d6);

// Punches the current path out of what is drawn so far.
void cutOut(cairo_t* cr) {
    // CLEAR makes the covered pixels transparent whatever the source colour is. The save and
    // restore keep that operator from leaking into later drawing. The path is not part of the
    // saved state; cairo_fill is what consumes it.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The same for a line: erases a band of the given width along the current path, used where a
// filled hole would be too heavy.
void cutOutStroke(cairo_t* cr, double width) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Consumes the path, so the next shape starts from an empty one.
void fillWhite(cairo_t* cr) {
    setColour(cr, kWhite);
    cairo_fill(cr);
}

// Adds two tilted ears and a wide head as one path, so a single fill covers their overlap evenly
// even at low alpha. The head sits a little below cy and is 1.24 times size wide.
void bunnyBlobPath(cairo_t* cr, double cx, double cy, double size) {
    ellipsePath(cr, cx - size * 0.3, cy - size * 0.55, size * 0.17, size * 0.4, -12);
    ellipsePath(cr, cx + size * 0.3, cy - size * 0.55, size * 0.17, size * 0.4, 12);
    ellipsePath(cr, cx, cy + size * 0.12, size * 0.62, size * 0.5);
}

// ---- menu tab glyphs ----
void drawTabPuzzle(cairo_t* cr, double w, double h) {
    const double x = 12, y = 14, size = w - 24, radius = 18;
    roundedRectPath(cr, x, y, size, h - 26, radius);
    fillWhite(cr);
    // Three gaps and two cells span the panel: at w = 96, size is 72 and a cell is (72 - 18) / 2 =
    // 27 wide.
    const double gap = 6, cell = (size - 3 * gap) / 2;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            // Rows are squeezed slightly because the panel is 70 high but 72 wide. At 96 x 96 the
            // second row starts at 21 + 33 * 0.96 = 52.7 and ends near 77.5, inside the panel's
            // lower edge at 84.
            roundedRectPath(cr, x + gap + col * (cell + gap), y + gap + 1 + row * (cell + gap) * 0.96, cell,
                            cell * 0.92, 9);
            cutOut(cr);
        }
    }
    // Column centres, 31.5 and 64.5 on a 96 wide canvas.
    const double c0 = x + gap + cell / 2;
    const double c1 = c0 + cell + gap;
    // Bunnies go in after the holes are cut, or the cutting would erase them. White ones fill the
    // upper left and lower right cells, a grey one the upper right, and the lower left stays an
    // open hole.
    bunnyBlobPath(cr, c0, y + gap + cell * 0.62, cell * 0.62);
    fillWhite(cr);
    bunnyBlobPath(cr, c1, y + gap + cell * 1.58 + gap, cell * 0.62);
    fillWhite(cr);
    bunnyBlobPath(cr, c1, y + gap + cell * 0.62, cell * 0.62);
    setColour(cr, kDetailGrey);
    cairo_fill(cr);
}

void drawTabPet(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 + 10;
    // Ears come first so that the head, filled later, covers their lower ends and the two join
    // without a seam.
    ellipsePath(cr, cx - 15, cy - 30, 10, 22, -14);
    ellipsePath(cr, cx + 15, cy - 30, 10, 22, 14);
    fillWhite(cr);
    ellipsePath(cr, cx - 15, cy - 28, 4.5, 14, -14);
    ellipsePath(cr, cx + 15, cy - 28, 4.5, 14, 14);
    setColour(cr, kDetailGrey);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy + 4, 34, 27);
    fillWhite(cr);
    // The eyes are holes, so they have to follow the head fill; cut earlier, they would be painted
    // over.
    for (double ex : {cx - 12, cx + 12}) {
        ellipsePath(cr, ex, cy + 1, 4.2, 5.2);
        cutOut(cr);
    }
    // Two small curves meeting at the centre form the mouth, erased as a line and not filled.
    cairo_move_to(cr, cx - 5.5, cy + 10);
    cairo_curve_to(cr, cx - 4.5, cy + 14.5, cx - 0.5, cy + 14.5, cx, cy + 11);
    cairo_curve_to(cr, cx + 0.5, cy + 14.5, cx + 4.5, cy + 14.5, cx + 5.5, cy + 10);
    cutOutStroke(cr, 2.6);
    for (double bx : {cx - 21, cx + 21}) {
        ellipsePath(cr, bx, cy + 11, 5.5, 3.4);
        setColour(cr, kDetailGrey);
        cairo_fill(cr);
    }
}

void drawTabSettings(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    const int teeth = 8;
    // Eight teeth, 45 degrees apart, each reaching from 20 to 40 units from the centre. The disc
    // of radius 30 drawn next hides their inner halves.
    for (int i = 0; i < teeth; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, i * 2 * kPi / teeth);
        roundedRectPath(cr, -8.5, -40, 17, 20, 5);
        // Restoring before the fill is fine: cairo fixes path points under the transform in force
        // when they are added, so the tooth keeps its rotation.
        cairo_restore(cr);
        fillWhite(cr);
    }
    ellipsePath(cr, cx, cy, 30, 30);
    fillWhite(cr);
    // The grey ring covers radii 16.5 to 21.5. With the hole at 11, a white collar 5.5 units wide
    // remains inside it.
    ellipsePath(cr, cx, cy, 19, 19);
    strokePath(cr, kDetailGrey, 5);
    ellipsePath(cr, cx, cy, 11, 11);
    cutOut(cr);
}

// Ten points, 36 degrees apart, starting at the top and alternating between the outer and inner
// radius, which gives five tips.
void chunkyStarPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 ? inner : outer;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

// Starts at the bottom tip, rises along the left lobe to the notch, and mirrors back down the
// right. For size 9.5 the tip lies 8.55 below cy and the notch 3.3 above it.
void heartPath(cairo_t* cr, double cx, double cy, double size) {
    cairo_move_to(cr, cx, cy + size * 0.9);
    cairo_curve_to(cr, cx - size * 1.3, cy, cx - size * 0.9, cy - size * 1.0, cx, cy - size * 0.35);
    cairo_curve_to(cr, cx + size * 0.9, cy - size * 1.0, cx + size * 1.3, cy, cx, cy + size * 0.9);
    cairo_close_path(cr);
}

void drawTabCredits(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 + 3;
    chunkyStarPath(cr, cx, cy, 36, 17);
    setColour(cr, kWhite);
    // The path is kept so the same star can be stroked in white. The 9 unit line with round joins
    // blunts the tips and adds 4.5 units all round, taking the outer radius from 36 to 40.5.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 9);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    heartPath(cr, cx, cy + 1, 9.5);
    cutOut(cr);
}

void drawTabSelected(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    // A disc with a soft rim: on the 110 canvas it is nearly solid out to 39.6 units from the
    // centre, then fades to nothing at 55.
    fillRadial(cr, w / 2, h / 2, 0, w / 2,
               {{0, kWhite, 1}, {0.72, kWhite, 0.95}, {0.84, kWhite, 0.5}, {1, kWhite, 0}});
    // The fill leaves the rectangle as the current path, so it is dropped here.
    cairo_new_path(cr);
}

// ---- spinner: rice grains chasing round a ring, brightest at the head ----
void drawSpinner(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, ring = w * 0.34;
    const int grains = 12;
    for (int i = 0; i < grains; ++i) {
        // Runs from 0 at the first grain to 1 at the last and drives both size and opacity. The
        // faintest grain is at the top; going clockwise, the brightest ends just to its left, at
        // 330 degrees.
        const double t = static_cast<double>(i) / (grains - 1);
        const double a = -kPi / 2 + i * 2 * kPi / grains;
        const double gx = cx + ring * std::cos(a), gy = cy + ring * std::sin(a);
        const double size = 0.62 + 0.38 * t;
        const double alpha = 0.22 + 0.78 * t;
        cairo_save(cr);
        cairo_translate(cr, gx, gy);
        // After the turn, local x points outward and y runs along the ring, so the grain's long
        // axis follows the circle and its gradient and highlight turn with it.
        cairo_rotate(cr, a);
        ellipsePath(cr, 0, 0, 5.2 * size, 9.5 * size);
        fillLinear(cr, -5, 0, 5, 0, {{0, kWhite, alpha}, {0.7, hex(0xfdf6ec), alpha}, {1, hex(0xead9c6), alpha}});
        strokePath(cr, hex(0xc9ad92), 1.3, alpha);
        ellipsePath(cr, -1.6 * size, -2.5 * size, 1.3 * size, 3 * size);
        setColour(cr, kWhite, alpha);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// ---- round badges: white ring, coloured glossy face, lip underneath ----
struct BadgeLook {
    Rgb lip;
    Rgb top, bottom;
};

// Paints back to front: shadow, lip, white disc, coloured face. The lip is the same size as the
// disc but 2.5 lower, so just a crescent shows below. The radius must exceed 3, the width of the
// white ring.
void drawBadge(cairo_t* cr, double cx, double cy, double r, const BadgeLook& look) {
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 4, r, r); }, 0, 0, 6, hex(0x7a4050), 0.4);
    ellipsePath(cr, cx, cy + 2.5, r, r);
    setColour(cr, look.lip);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r, r);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 3, r - 3);
    fillLinear(cr, 0, cy - r, 0, cy + r, {{0, look.top}, {1, look.bottom}});
    cairo_new_path(cr);
}

void badgeGloss(cairo_t* cr, double cx, double cy, double r) {
    // The ellipse ends at 0.09 r above the centre and the gradient reaches zero at 0.1 r above it,
    // so the gloss has no visible lower edge.
    ellipsePath(cr, cx, cy - r * 0.45, r * 0.62, r * 0.36);
    fillLinear(cr, 0, cy - r * 0.85, 0, cy - r * 0.1, {{0, kWhite, 0.75}, {1, kWhite, 0}});
    cairo_new_path(cr);
}

// Strokes the current path twice: a soft coloured shadow below, then white.
void raisedWhiteStroke(cairo_t* cr, const PathFn& path, double width, const Rgb& shadow) {
    // The path callback runs twice, the first time under a shift of 1.6 units. Restoring before
    // the second run puts the white line back at its true position, on top of its shadow.
    cairo_save(cr);
    cairo_translate(cr, 0, 1.6);
    path(cr);
    strokePath(cr, shadow, width, 0.6);
    cairo_restore(cr);
    path(cr);
    strokePath(cr, kWhite, width);
}

void drawClose(cairo_t* cr, double w, double h) {
    // The centre is raised by 2 to leave room for the lip and shadow: on a 64 canvas r is 27, so
    // the lip ends at 30 + 2.5 + 27 = 59.5.
    const double cx = w / 2, cy = h / 2 - 2, r = w / 2 - 5;
    drawBadge(cr, cx, cy, r, {hex(0xc44866), hex(0xffa3b6), hex(0xee6a88)});
    badgeGloss(cr, cx, cy, r);
    const double arm = r * 0.36;
    raisedWhiteStroke(
        cr,
        [=](cairo_t* c) {
            cairo_move_to(c, cx - arm, cy - arm);
            cairo_line_to(c, cx + arm, cy + arm);
            cairo_move_to(c, cx + arm, cy - arm);
            cairo_line_to(c, cx - arm, cy + arm);
        },
        5.5, hex(0xb03a58));
}

void drawShare(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 2, r = w / 2 - 5;
    drawBadge(cr, cx, cy, r, {hex(0x3f7fc0), hex(0x9fd4fa), hex(0x4f94dc)});
    badgeGloss(cr, cx, cy, r);
    // The first entry is the node where both lines meet; the other two are the ends.
    const double nodes[][2] = {{cx - 8, cy}, {cx + 7, cy - 8.5}, {cx + 7, cy + 8.5}};
    raisedWhiteStroke(
        cr,
        [&](cairo_t* c) {
            // Drawn as one line through the shared node, so the translucent shadow stroke does not
            // darken where the two arms meet.
            cairo_move_to(c, nodes[1][0], nodes[1][1]);
            cairo_line_to(c, nodes[0][0], nodes[0][1]);
            cairo_line_to(c, nodes[2][0], nodes[2][1]);
        },
        3.2, hex(0x2f6aa8));
    // The discs go on after the lines to cover their ends. Their shadows use the same 1.6 drop,
    // colour and opacity as the line shadows, so both read as one shape.
    for (const auto& n : nodes) {
        ellipsePath(cr, n[0], n[1] + 1.6, 5, 5);
        setColour(cr, hex(0x2f6aa8), 0.6);
        cairo_fill(cr);
        ellipsePath(cr, n[0], n[1], 5, 5);
        fillWhite(cr);
    }
}

void drawLanguage(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 2, r = w / 2 - 5;
    drawBadge(cr, cx, cy, r, {hex(0x3f7fc0), hex(0x9fdcf7), hex(0x4a9ad8)});
    // Equals the radius of the coloured face, so the clip keeps land and grid lines off the white
    // ring.
    const double g = r - 3;
    cairo_save(cr);
    ellipsePath(cr, cx, cy, g, g);
    // Needed because the lands are drawn loosely and the grid strokes have width, so both would
    // spill over the rim. The restore further down lifts the clip before the gloss is drawn.
    cairo_clip(cr);
    // Two soft green lands so the globe reads as the earth.
    cairo_move_to(cr, cx - g * 0.9, cy - g * 0.2);
    cairo_curve_to(cr, cx - g * 0.6, cy - g * 0.75, cx - g * 0.05, cy - g * 0.55, cx - g * 0.15, cy - g * 0.1);
    cairo_curve_to(cr, cx - g * 0.25, cy + g * 0.3, cx - g * 0.5, cy + g * 0.2, cx - g * 0.55, cy + g * 0.6);
    cairo_curve_to(cr, cx - g * 0.9, cy + g * 0.4, cx - g * 1.0, cy + g * 0.1, cx - g * 0.9, cy - g * 0.2);
    cairo_move_to(cr, cx + g * 0.25, cy + g * 0.15);
    cairo_curve_to(cr, cx + g * 0.55, cy - g * 0.05, cx + g * 0.95, cy + g * 0.1, cx + g * 0.85, cy + g * 0.5);
    cairo_curve_to(cr, cx + g * 0.6, cy + g * 0.85, cx + g * 0.3, cy + g * 0.6, cx + g * 0.25, cy + g * 0.15);
    fillLinear(cr, 0, cy - g, 0, cy + g, {{0, hex(0xc6f0a8)}, {1, hex(0x74c35a)}});
    cairo_new_path(cr);
    // Ellipse, axis and equator, and the two parallels added below share one path and one stroke,
    // so their crossings do not become more opaque than the lines.
    ellipsePath(cr, cx, cy, g * 0.42, g);
    cairo_move_to(cr, cx, cy - g);
    cairo_line_to(cr, cx, cy + g);
    cairo_move_to(cr, cx - g, cy);
    cairo_line_to(cr, cx + g, cy);
    for (double lat : {-0.52, 0.52}) {
        // Half the chord of the circle at that latitude, so the line ends on the rim. With g = 24
        // and lat = 0.52, it is 24 * sqrt(1 - 0.2704), about 20.5.
        const double half = g * std::sqrt(1 - lat * lat);
        cairo_move_to(cr, cx - half, cy + lat * g);
        cairo_line_to(cr, cx + half, cy + lat * g);
    }
    strokePath(cr, kWhite, 1.8, 0.85);
    cairo_restore(cr);
    // Last, so the shine lies over the lands and the grid.
    badgeGloss(cr, cx, cy, r);
}

// ---- external link: a box with an arrow leaving its corner ----
void drawLink(cairo_t* cr, double w, double) {
    const Rgb ink = hex(0x9c5f33);
    const double x = 9, y = 11, size = w - 20;
    // The outline begins partway along the top edge and runs left, down, right and back up to 55
    // percent of the right edge, leaving the upper right corner open for the arrow.
    cairo_move_to(cr, x + size * 0.45, y);
    cairo_line_to(cr, x + 5, y);
    // Corners use arc_negative because the outline is traced anticlockwise; cairo_arc would go the
    // long way round each corner.
    cairo_arc_negative(cr, x + 5, y + 5, 5, -kPi / 2, -kPi);
    cairo_line_to(cr, x, y + size - 5);
    cairo_arc_negative(cr, x + 5, y + size - 5, 5, kPi, kPi / 2);
    cairo_line_to(cr, x + size - 5, y + size);
    cairo_arc_negative(cr, x + size - 5, y + size - 5, 5, kPi / 2, 0);
    cairo_line_to(cr, x + size, y + size * 0.55);
    strokePath(cr, ink, 4);
    const double tipX = w - 6, tipY = 6;
    cairo_move_to(cr, x + size * 0.42, y + size * 0.58);
    // The shaft stops 2 units short of the tip in both directions, and the head drawn next covers
    // its end.
    cairo_line_to(cr, tipX - 2, tipY + 2);
    strokePath(cr, ink, 4);
    cairo_move_to(cr, tipX - 14, tipY);
    cairo_line_to(cr, tipX, tipY);
    cairo_line_to(cr, tipX, tipY + 14);
    strokePath(cr, ink, 4);
}

// ---- leaderboard crowns ----
struct CrownLook {
    const Metal* metal;
    Rgb gem;
    bool ribbon;
};

// The width serves just to centre the crown; heights and offsets are fixed units. The middle point
// rises to y = 8 and the outer two to 14, above a base at 42.
void crownPath(cairo_t* cr, double w) {
    const double cx = w / 2;
    cairo_move_to(cr, cx - 24, 42);
    cairo_line_to(cr, cx - 29, 14);
    cairo_line_to(cr, cx - 14, 27);
    cairo_line_to(cr, cx, 8);
    cairo_line_to(cr, cx + 14, 27);
    cairo_line_to(cr, cx + 29, 14);
    cairo_line_to(cr, cx + 24, 42);
    cairo_close_path(cr);
}

void drawGem(cairo_t* cr, double x, double y, double r, const Rgb& colour) {
    ellipsePath(cr, x, y, r, r * 1.1);
    // The gradient starts up and left of the middle, which puts the bright spot where light would
    // strike a rounded stone.
    fillRadial(cr, x - r * 0.3, y - r * 0.35, 0.2, r * 1.1, {{0, lighter(colour, 0.75)}, {1, deeper(colour, 0.15)}});
    strokePath(cr, deeper(colour, 0.6), 0.9);
}

void drawBow(cairo_t* cr, double cx, double cy) {
    const Rgb ribbon = hex(0xff6f94);
    const Rgb edge = hex(0xb8345a);
    // The sign mirrors the x offsets, so one set of numbers draws the left and right halves.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx, cy);
        cairo_curve_to(cr, cx + side * 6, cy - 10, cx + side * 15, cy - 8, cx + side * 14, cy);
        cairo_curve_to(cr, cx + side * 15, cy + 8, cx + side * 6, cy + 8, cx, cy);
        cairo_close_path(cr);
        fillLinear(cr, 0, cy - 9, 0, cy + 8, {{0, hex(0xffb3c6)}, {1, ribbon}});
        strokePath(cr, edge, 1.2);
        cairo_move_to(cr, cx + side * 2, cy + 2);
        cairo_line_to(cr, cx + side * 7, cy + 12);
        cairo_line_to(cr, cx + side * 4, cy + 11);
        cairo_line_to(cr, cx + side * 1, cy + 13);
        cairo_close_path(cr);
        setColour(cr, ribbon);
        cairo_fill_preserve(cr);
        strokePath(cr, edge, 1.0);
    }
    // The knot comes last to hide where the loops and tails of both sides meet.
    ellipsePath(cr, cx, cy, 3.6, 3.6);
    fillRadial(cr, cx - 1, cy - 1, 0, 3.6, {{0, hex(0xffd0dc)}, {1, ribbon}});
    strokePath(cr, edge, 1.0);
}

// Vertical positions are fixed for a 56 unit high picture and the height argument is ignored.
// Layers go from back to front: ground shadow, body, band, tip balls, shine, then bow or gems.
void drawCrownPicture(cairo_t* cr, double w, double, const CrownLook& look) {
    const Metal& metal = *look.metal;
    const double cx = w / 2;
    softSpot(cr, cx, 50, 28, 4, kInk, 0.3);
    auto body = [w](cairo_t* c) { crownPath(c, w); };
    softShadow(cr, body, 0, 2, 4, kInk, 0.35);
    body(cr);
    fillMetal(cr, metal, 8, 44);
    strokePath(cr, metal.ink, 1.6);
    // The band spans y = 36 to 47 and so covers the body's lower edge at 42. Its middle, 41.5, is
    // the height used for the bow and the two small gems.
    roundedRectPath(cr, cx - 26, 36, 52, 11, 4);
    fillMetal(cr, metal, 34, 50);
    strokePath(cr, metal.ink, 1.6);
    cairo_move_to(cr, cx - 22, 38.5);
    cairo_line_to(cr, cx + 22, 38.5);
    strokePath(cr, kWhite, 1.4, 0.7);
    // Centre and radius of the ball on each tall point, matching the corners in crownPath; move
    // one and the other has to follow. The fill reads stops[1], so the metal needs at least two
    // stops.
    for (const auto& tip : {std::array<double, 3>{cx - 29, 14, 3.6}, {cx, 8, 4.2}, {cx + 29, 14, 3.6}}) {
        ellipsePath(cr, tip[0], tip[1], tip[2], tip[2]);
        fillRadial(cr, tip[0] - 1, tip[1] - 1, 0, tip[2], {{0, kWhite}, {1, metal.stops[1]}});
        strokePath(cr, metal.ink, 1.1);
    }
    // A soft shine down the left of the body.
    cairo_move_to(cr, cx - 21, 36);
    cairo_line_to(cr, cx - 24, 20);
    strokePath(cr, kWhite, 2.2, 0.6);
    if (look.ribbon) {
        drawBow(cr, cx, 41.5);
    } else {
        drawGem(cr, cx, 28, 4.4, look.gem);
        drawGem(cr, cx - 16, 41.5, 2.4, look.gem);
        drawGem(cr, cx + 16, 41.5, 2.4, look.gem);
    }
}

// ---- the seal of a verified score: a scalloped teal stamp with a check and two ribbon tails ----
void scallopPath(cairo_t* cr, double cx, double cy, double radius, int bumps) {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= bumps * 8; ++i) {
        const double a = 2 * pi * i / (bumps * 8) - pi / 2;
        // The radius swings between 0.84 and 1.0 times the given one, so 19 is the outermost reach
        // and the dips fall to about 16. With 12 bumps the outline starts on a crest at the top.
        const double r = radius * (0.92 + 0.08 * std::cos(a * bumps));
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void drawSeal(cairo_t* cr, double w, double) {
    const Rgb teal = hex(0x2fa39a);
    const Rgb ink = hex(0x17615b);
    const Rgb tail = hex(0xff7d96);
    const double cx = w / 2, cy = 24, radius = 19;
    // The tails are painted before the stamp, which then covers their upper ends.
    for (const int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * 5, cy + 10);
        cairo_line_to(cr, cx + side * 15, cy + 30);
        cairo_line_to(cr, cx + side * 9, cy + 28);
        cairo_line_to(cr, cx + side * 6, cy + 33);
        // This corner lies past the centre line, so the two tails overlap beneath the stamp and
        // leave no gap between them.
        cairo_line_to(cr, cx - side * 2, cy + 14);
        cairo_close_path(cr);
        fillLinear(cr, 0, cy + 10, 0, cy + 33, {{0, lighter(tail, 0.3)}, {1, tail}});
        strokePath(cr, deeper(tail, 0.45), 1.2);
    }
    // One path serves shadow and stamp alike, so the shadow has the same scalloped edge.
    auto body = [cx, cy, radius](cairo_t* c) { scallopPath(c, cx, cy, radius, 12); };
    softShadow(cr, body, 0, 1.5, 3, kInk, 0.35);
    body(cr);
    fillRadial(cr, cx - 5, cy - 6, 1, radius * 1.1, {{0, lighter(teal, 0.55)}, {0.6, teal}, {1, deeper(teal, 0.2)}});
    strokePath(cr, ink, 1.4);
    ellipsePath(cr, cx, cy, radius - 5.5, radius - 5.5);
    strokePath(cr, kWhite, 1.3, 0.7);
    // The check stays within the thin ring of radius 13.5, and round caps and joins keep its thick
    // line soft.
    cairo_move_to(cr, cx - 7.5, cy + 0.5);
    cairo_line_to(cr, cx - 2, cy + 6);
    cairo_line_to(cr, cx + 8, cy - 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokePath(cr, kWhite, 4);
}

// ---- empty list slot: a faint dashed card ----
void drawSlotEmpty(cairo_t* cr, double w, double h) {
    const double x = 5, y = 4, cw = w - 10, ch = h - 10, radius = 18;
    roundedRectPath(cr, x, y, cw, ch, radius);
    setColour(cr, kWhite, 0.32);
    cairo_fill_preserve(cr);
    // The dash pattern is part of the context's state, so it is reset after this stroke to keep
    // later lines solid.
    setDash(cr, 7, 6);
    strokePath(cr, hex(0xc9a48a), 2.2, 0.6);
    setDash(cr, 0, 0);
    bunnyBlobPath(cr, w / 2, h / 2 + 4, 30);
    setColour(cr, hex(0xc9a48a), 0.16);
    cairo_fill(cr);
}

}  // namespace

PictureList iconPictures() {
    // The sizes belong to the drawings: several functions use fixed coordinates, so changing a
    // size here can crop or misplace the art without any error.
    PictureList pictures = {
        logicalPicture("ui/tab_puzzle.png", 96, 96, drawTabPuzzle),
        logicalPicture("ui/tab_pet.png", 96, 96, drawTabPet),
        logicalPicture("ui/tab_settings.png", 96, 96, drawTabSettings),
        logicalPicture("ui/tab_credits.png", 96, 96, drawTabCredits),
        logicalPicture("ui/tab_selected.png", 110, 110, drawTabSelected),
        logicalPicture("ui/spinner.png", 96, 96, drawSpinner),
        logicalPicture("ui/language.png", 64, 64, drawLanguage),
        logicalPicture("ui/close.png", 64, 64, drawClose),
        logicalPicture("ui/share.png", 64, 64, drawShare),
        logicalPicture("ui/link.png", 48, 48, drawLink),
        logicalPicture("ui/slot_empty.png", 100, 110, drawSlotEmpty),
        logicalPicture("ui/seal.png", 56, 60, drawSeal),
    };
    // Array order is the place on the board, and the file number is the index plus one: crown_1 is
    // gold, crown_4 the rose one with a bow. Its empty gem colour is not read, because ribbon is
    // true.
    const CrownLook crowns[] = {{&kGold, hex(0xff4d6d), false},
                                {&kSilver, hex(0x4f9be8), false},
                                {&kBronze, hex(0x5cc46e), false},
                                {&kRoseMetal, {}, true}};
    for (int place = 0; place < 4; ++place) {
        // Copied and captured by value because crowns is a local array that is gone once the list
        // has been returned with its drawing callbacks.
        const CrownLook look = crowns[place];
        pictures.push_back(logicalPicture("ui/crown_" + std::to_string(place + 1) + ".png", 72, 56,
                                          [look](cairo_t* cr, double w, double h) { drawCrownPicture(cr, w, h, look); }));
    }
    return pictures;
}

}  // namespace artgen
