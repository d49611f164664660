// Interface pictures, drawn in logical units (the canvas is scaled to twice that).
// Pictures the game tints (plate, cards, stars, glows) stay white or grey.
#include "tools/artgen/ui_art.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "tools/artgen/paint.h"
#include "tools/artgen/picture.h"

namespace artgen {

namespace {

// Paints the interface pictures with cairo and lists them with their file names and logical sizes.
// Every painter gets a context plus a width and height, and works out its margins and radii from
// these before layering its picture from back to front. Gradient fills leave their path in place,
// so a painter clears it wherever the next arc or shape must not join it. Dashes, clips and
// transforms are state on the shared context, so they are undone after use. The background adds a
// repeating wave tile, and the board draws its grain from a generator with a fixed seed.
const Rgb kWoodInk = hex(0x7a4a2a);

// Small deterministic generator, so the wood grain is the same on every build.
class GrainRandom {
public:
    // Any seed works, zero included, because each step adds a constant.
    explicit GrainRandom(uint32_t seed) : state_(seed) {}
    double next() {
        // Unsigned arithmetic wraps at 32 bits by definition, and the generator relies on that
        // wrap as its modulus.
        state_ = state_ * 1664525u + 1013904223u;
        // Dropping the low 8 bits discards the least random part of such a generator. The
        // remaining 24 bits are divided by 2^24, so the result can be 0 but stays below 1.
        return (state_ >> 8) / static_cast<double>(1u << 24);
    }
    // Uses up exactly one number per call. Adding, removing or reordering calls therefore changes
    // all the grain drawn after that point.
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    uint32_t state_;
};

// ---- background: warm cream to peach with seigaiha waves ----
constexpr double kWaveRadius = 64;

// One period of the wave pattern (two rows, one wave wide), white on clear. Each wave hides
// the rows above it, as when the rows are drawn top to bottom over the whole screen.
cairo_pattern_t* createWaveTile(cairo_t* target) {
    // Rows are half a radius apart and alternate rows are shifted sideways by one radius, so the
    // pattern repeats every 128 units across and every 64 down. The tile is exactly that size, in
    // device pixels.
    const double radius = kWaveRadius, rowStep = radius / 2;
    cairo_surface_t* tile = cairo_surface_create_similar(cairo_get_target(target), CAIRO_CONTENT_COLOR_ALPHA,
                                                         static_cast<int>(2 * radius * kPixelsPerLogical),
                                                         static_cast<int>(2 * rowStep * kPixelsPerLogical));
    cairo_t* cr = cairo_create(tile);
    cairo_scale(cr, kPixelsPerLogical, kPixelsPerLogical);
    // Rows and columns run past the tile on all sides, so that a wave cut by one edge continues at
    // the opposite one. The order from top to bottom matters, since each row erases part of the
    // rows before it.
    for (int row = -4; row <= 4; ++row) {
        const double cy = row * rowStep;
        // In C++ the remainder of a negative odd row is -1. Adding 2 and taking the remainder
        // again gives 1, so row -3 is shifted just like row 3.
        const double offset = ((row % 2 + 2) % 2) * radius;
        for (double cx = -3 * radius + offset; cx < 4 * radius; cx += 2 * radius) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
            // Clearing the whole disc wipes the arcs of earlier rows beneath this wave. It has to
            // happen on a separate transparent tile, because on the canvas it would erase the sky
            // too. The operator is set back before the rings, which would otherwise erase as well.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            for (int ring = 0; ring < 4; ++ring) {
                cairo_new_path(cr);
                // Radii are 60, 46, 32 and 18. With y growing downwards, pi to 2 pi is the upper
                // half of the circle.
                cairo_arc(cr, cx, cy, radius - 4 - ring * 14, kPi, 2 * kPi);
                strokePath(cr, kWhite, 2.6, 0.42);
            }
        }
    }
    cairo_destroy(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the surface, so this only gives up the local one. The
    // pattern itself belongs to the caller, who must destroy it.
    cairo_surface_destroy(tile);
    cairo_matrix_t toTile;
    // A pattern matrix maps from user space to the pattern, not the other way round. Scaling up
    // here makes one logical unit cover kPixelsPerLogical tile pixels, so the waves keep their
    // logical size and stay sharp on the scaled canvas.
    cairo_matrix_init_scale(&toTile, kPixelsPerLogical, kPixelsPerLogical);
    cairo_pattern_set_matrix(pattern, &toTile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    return pattern;
}

void drawBackground(cairo_t* cr, double w, double h) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0.0, 1.0, 0.972, 0.918);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 1.0, 0.905, 0.84);
    cairo_pattern_add_color_stop_rgb(sky, 1.0, 1.0, 0.835, 0.78);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // The sky is opaque and covers the whole canvas, so it must come first. The waves go over it,
    // then a white glow centred 30% of the way down that softens both.
    cairo_pattern_t* waves = createWaveTile(cr);
    cairo_set_source(cr, waves);
    cairo_paint(cr);
    cairo_pattern_destroy(waves);
    cairo_rectangle(cr, 0, 0, w, h);
    fillRadial(cr, w / 2, h * 0.3, 0, h * 0.75, {{0, kWhite, 0.35}, {1, kWhite, 0}});
    cairo_new_path(cr);
}

// ---- board: a rounded hinoki sushi board ----
void woodGrain(cairo_t* cr, double x, double y, double w, double h) {
    GrainRandom random(20240611u);
    // Lines start 10 units above the area and continue to 10 below. A line strays at most 6 + 1.2
    // = 7.2 from its base height, so the margin keeps the top and bottom edges from looking bare.
    // The overrun relies on the clip set by the caller.
    for (double gy = y - 10; gy < y + h + 10; gy += random.between(5, 13)) {
        const double wave = random.between(1.5, 6);
        const double phase = random.between(0, 2 * kPi);
        const double period = random.between(70, 130);
        const double ripple = random.between(0.3, 1.2);
        cairo_move_to(cr, x - 10, gy);
        for (double gx = x - 10; gx <= x + w + 10; gx += 4) {
            cairo_line_to(cr, gx, gy + wave * std::sin(phase + gx / period) + ripple * std::sin(gx / 17 + phase));
        }
        strokePath(cr, kWoodInk, random.between(0.6, 2.2), random.between(0.05, 0.16));
    }
    // Each knot is a position as a fraction of the width and height, then a scale. The rings are
    // flattened along the grain: at scale 1 the radii grow from 18 by 4 to 66.6 by 16 while the
    // opacity fades from 0.14 to 0.065.
    const double knots[][3] = {{0.27, 0.68, 1.0}, {0.78, 0.24, 0.7}};
    for (const auto& k : knots) {
        const double kx = x + w * k[0];
        const double ky = y + h * k[1];
        for (int ring = 0; ring < 4; ++ring) {
            ellipsePath(cr, kx, ky, (10 + ring * 9) * k[2] * 1.8, (4 + ring * 4) * k[2], 0);
            strokePath(cr, kWoodInk, 1.2, 0.14 - ring * 0.025);
        }
        ellipsePath(cr, kx, ky, 7 * k[2], 2.6 * k[2]);
        setColour(cr, kWoodInk, 0.22);
        cairo_fill(cr);
    }
}

void drawBoard(cairo_t* cr, double w, double h) {
    const double m = 10;
    // The board sits 4 units above centre, leaving 6 clear above and 14 below, where the shadow
    // falls.
    const double bx = m, by = m - 4, bw = w - 2 * m, bh = h - 2 * m;
    const double radius = 46;
    softShadow(cr, roundedRect(bx, by, bw, bh, radius), 0, 6, 26, hex(0x8a4f2a), 0.45);

    roundedRectPath(cr, bx, by, bw, bh, radius);
    fillLinear(cr, 0, by, 0, by + bh, {{0, hex(0xe2a66c)}, {1, hex(0xc6844d)}});
    cairo_new_path(cr);

    const double rim = 12;
    // The top surface is raised within the frame. At 660 units the rim is 8.4 high at the top and
    // 15.6 at the bottom, so the lower edge reads as the thick front of the board.
    const double tx = bx + rim, ty = by + rim * 0.7, tw = bw - 2 * rim, th = bh - 2 * rim;
    roundedRectPath(cr, tx, ty, tw, th, radius - rim * 0.8);
    fillLinear(cr, tx, ty, tx + tw * 0.3, ty + th, {{0, hex(0xf6d3a2)}, {0.5, hex(0xefc38c)}, {1, hex(0xe5b077)}});
    cairo_save(cr);
    cairo_clip(cr);
    woodGrain(cr, tx, ty, tw, th);
    cairo_restore(cr);
    insetShadow(cr, tx, ty, tw, th, radius - rim * 0.8, 5, 18, hex(0x8a4f2a), 0.5);

    cairo_new_path(cr);
    // The arc ends at the top of its circle, 3 units below the surface's edge, which is the height
    // the line continues at, so corner and edge form one smooth highlight.
    cairo_arc(cr, tx + radius, ty + radius, radius - 3, kPi * 1.05, kPi * 1.5);
    cairo_line_to(cr, tx + tw - radius, ty + 3);
    strokePath(cr, kWhite, 2.0, 0.45);
    roundedRectPath(cr, bx, by, bw, bh, radius);
    strokePath(cr, hex(0x9c5f33), 2.5);
}

// ---- cell: a soft inset slot ----
void drawCell(cairo_t* cr, double w, double h) {
    const double m = 5;
    const double radius = 24;
    roundedRectPath(cr, m, m, w - 2 * m, h - 2 * m, radius);
    // The fill is translucent, so whatever lies behind the cell shows through, and it is darker at
    // the top, where a sunken slot would be in shade.
    fillLinear(cr, 0, m, 0, h - m, {{0, hex(0x8a552b), 0.3}, {1, hex(0x8a552b), 0.16}});
    cairo_new_path(cr);
    insetShadow(cr, m, m, w - 2 * m, h - 2 * m, radius, 4, 12, hex(0x6b3a18), 0.6);
    cairo_new_path(cr);
    // The light edge goes from the left round the bottom to the right with falling angles. Plain
    // cairo_arc only goes through rising angles and would take the long way round both corners.
    cairo_arc_negative(cr, m + radius, h - m - radius, radius - 1, kPi, kPi * 0.5);
    cairo_line_to(cr, w - m - radius, h - m - 1);
    cairo_arc_negative(cr, w - m - radius, h - m - radius, radius - 1, kPi * 0.5, 0);
    strokePath(cr, hex(0xfff3e0), 2.4, 0.7);
}

// ---- round buttons with a curved turn arrow ----
void drawTurnButton(cairo_t* cr, double w, double h, bool clockwise) {
    const double cx = w / 2, cy = h / 2 - 3, r = w / 2 - 10;
    const Rgb face = hex(0xff8fa6);
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 8, r + 2, r + 2); }, 0, 0, 12, hex(0x9a4a5a), 0.45);
    // Three discs are stacked: a dark lip 5 units lower, a white one of radius r + 4 and the pink
    // face of radius r - 1, which leaves a white ring 5 units wide.
    ellipsePath(cr, cx, cy + 5, r + 4, r + 4);
    setColour(cr, hex(0xd9617c));
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r + 4, r + 4);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 1, r - 1);
    fillLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0xffb3c2)}, {0.55, face}, {1, hex(0xf06f8c)}});
    cairo_new_path(cr);
    ellipsePath(cr, cx, cy - r * 0.45, r * 0.72, r * 0.42);
    fillLinear(cr, 0, cy - r * 0.9, 0, cy, {{0, kWhite, 0.7}, {1, kWhite, 0.0}});
    cairo_new_path(cr);

    cairo_save(cr);
    // Only the arrow is mirrored, so the light on the button is the same for both directions. The
    // flip maps x to w - x, and since cx is w / 2 the arrow stays centred.
    if (!clockwise) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    const double ar = r * 0.46;
    const double ay = cy + 11;
    const double start = kPi * 0.95;
    // Angles grow clockwise on screen, so the shaft starts at the left, passes over the top and
    // ends at the upper right.
    const double end = kPi * 1.72;
    auto arrow = [=](cairo_t* c) {
        cairo_new_path(c);
        cairo_arc(c, cx, ay, ar, start, end);
    };
    const double tipX = cx + ar * std::cos(end);
    const double tipY = ay + ar * std::sin(end);
    // The tangent of the circle at the end angle; the normal on the next line is the tangent
    // turned by a quarter. Building the head from these two keeps it in line with the shaft if the
    // end angle changes.
    const double tx = -std::sin(end), ty = std::cos(end);  // direction of travel at the end
    const double nx = -ty, ny = tx;
    auto head = [=](cairo_t* c) {
        // The tip lies 19 ahead of the shaft's end, and the base is 3 behind it and 32 wide, so
        // the head covers the blunt end of the 13-wide stroke.
        cairo_move_to(c, tipX + tx * 19, tipY + ty * 19);
        cairo_line_to(c, tipX + nx * 16 - tx * 3, tipY + ny * 16 - ty * 3);
        cairo_line_to(c, tipX - nx * 16 - tx * 3, tipY - ny * 16 - ty * 3);
        cairo_close_path(c);
    };
    // The first pass is a tinted copy 3 units lower, the second the white arrow on top of it.
    for (int layer = 0; layer < 2; ++layer) {
        const double dy = layer == 0 ? 3 : 0;
        const Rgb colour = layer == 0 ? hex(0xc44866) : kWhite;
        const double alpha = layer == 0 ? 0.55 : 1.0;
        cairo_save(cr);
        cairo_translate(cr, 0, dy);
        arrow(cr);
        strokePath(cr, colour, 13, alpha);
        head(cr);
        setColour(cr, colour, alpha);
        // Keeping the path lets the same triangle be stroked as well, which grows the head by 2.5
        // units on every side.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// ---- next-piece plate: grey-white ceramic, tinted by the game ----
void drawNextPlate(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 3, r = w / 2 - 8;
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 5, r, r); }, 0, 0, 12, hex(0x505050), 0.35);
    ellipsePath(cr, cx, cy, r, r);
    fillRadialOffset(cr, cx - r * 0.3, cy - r * 0.4, 0, cx, cy, r, {{0, kWhite}, {0.75, hex(0xf7f7f7)}, {1, hex(0xdcdcdc)}});
    strokePath(cr, hex(0xbdbdbd), 2.5);
    const double well = r * 0.72;
    ellipsePath(cr, cx, cy + 1, well, well);
    // The well is darkest at the top, against the light on the rim, which makes it look sunken.
    fillLinear(cr, 0, cy - well, 0, cy + well, {{0, hex(0xe3e3e3)}, {0.35, hex(0xf6f6f6)}, {1, kWhite}});
    strokePath(cr, hex(0xd2d2d2), 1.6);
    ellipsePath(cr, cx, cy, r - 7, r - 7);
    setDash(cr, 2.5, 7);
    strokePath(cr, hex(0xcfcfcf), 2.2);
    // The dash pattern stays on the context, so without this the highlight arc below would be
    // dashed too.
    setDash(cr, 0, 0);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r - 3.5, kPi * 1.1, kPi * 1.45);
    strokePath(cr, kWhite, 3.2, 0.95);
}

// ---- score panel: cream with a caramel rim and stitching ----
void drawScorePanel(cairo_t* cr, double w, double h) {
    // The radius is half the height, so the ends are half circles. The inner shapes take each
    // inset off the radius as well: at 130 units high the heights 116, 98 and 88 go with radii 58,
    // 49 and 44, and all three keep round ends.
    const double x = 6, y = 4, pw = w - 12, ph = h - 14, radius = ph / 2;
    softShadow(cr, roundedRect(x, y + 4, pw, ph, radius), 0, 0, 14, hex(0x9a5a3a), 0.4);
    roundedRectPath(cr, x, y, pw, ph, radius);
    fillLinear(cr, 0, y, 0, y + ph, {{0, hex(0xf7b98a)}, {1, hex(0xe58f5c)}});
    strokePath(cr, hex(0xb8643a), 2.2);
    const double rim = 9;
    const double ix = x + rim, iy = y + rim, iw = pw - 2 * rim, ih = ph - 2 * rim;
    roundedRectPath(cr, ix, iy, iw, ih, radius - rim);
    fillLinear(cr, 0, iy, 0, iy + ih, {{0, hex(0xfffaf0)}, {1, hex(0xffefd6)}});
    cairo_new_path(cr);
    insetShadow(cr, ix, iy, iw, ih, radius - rim, 3, 8, hex(0xb8643a), 0.35);
    roundedRectPath(cr, ix + 5, iy + 5, iw - 10, ih - 10, radius - rim - 5);
    setDash(cr, 7, 6);
    strokePath(cr, hex(0xf2b98e), 1.8, 0.9);
    setDash(cr, 0, 0);
    cairo_new_path(cr);
    cairo_move_to(cr, x + radius, y + 4);
    cairo_line_to(cr, x + pw - radius, y + 4);
    strokePath(cr, kWhite, 2.2, 0.55);
}

// ---- book entry card and its little plate (white, tinted by the game) ----
void drawBookEntryBg(cairo_t* cr, double w, double h) {
    const double x = 4, y = 3, cw = w - 8, ch = h - 9, radius = 18;
    softShadow(cr, roundedRect(x, y + 2, cw, ch, radius), 0, 0, 8, hex(0x606060), 0.35);
    roundedRectPath(cr, x, y, cw, ch, radius);
    fillLinear(cr, 0, y, 0, y + ch, {{0, kWhite}, {0.6, hex(0xfafafa)}, {1, hex(0xe9e9e9)}});
    strokePath(cr, hex(0xd6d6d6), 1.5);
    // Taking the inset of 4 off the radius too keeps the inner line parallel to the card's
    // corners.
    roundedRectPath(cr, x + 4, y + 4, cw - 8, ch - 8, radius - 4);
    strokePath(cr, kWhite, 1.6, 0.9);
}

void drawBookEntryTable(cairo_t* cr, double w, double h) {
    const double cx = w / 2;
    softSpot(cr, cx, h - 6, w / 2 - 2, 5, hex(0x505050), 0.3);
    // The grey ellipse is centred 3 units below the white one drawn next, so only its lower rim
    // shows, as the thickness of the plate.
    ellipsePath(cr, cx, h / 2 + 2, w / 2 - 5, h / 2 - 6);
    setColour(cr, hex(0xc8c8c8));
    cairo_fill(cr);
    ellipsePath(cr, cx, h / 2 - 1, w / 2 - 3, h / 2 - 6);
    fillLinear(cr, 0, 2, 0, h - 4, {{0, kWhite}, {1, hex(0xe6e6e6)}});
    strokePath(cr, hex(0xbdbdbd), 1.2);
    ellipsePath(cr, cx, h / 2 - 1.5, w / 2 - 16, h / 2 - 10);
    strokePath(cr, hex(0xdadada), 1.0);
}

// ---- effects: white, tinted at run time ----
void drawParticleStar(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2;
    softSpot(cr, cx, cy, w / 2, h / 2, kWhite, 0.55);
    starPath(cr, cx, cy, w * 0.44, w * 0.09, 4);
    fillRadial(cr, cx, cy, 0, w * 0.44, {{0, kWhite}, {1, kWhite, 0.85}});
    cairo_new_path(cr);
    softSpot(cr, cx, cy, w * 0.12, h * 0.12, kWhite, 1.0);
}

void drawSparkle(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w * 0.34;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r + 14, 0, 2 * kPi);
    // The gradient is clear at its inner radius and cairo extends that first stop inwards, so the
    // middle of the disc stays empty and only a soft ring shows. At 160 units it spans radii 38.4
    // to 68.4.
    fillRadial(cr, cx, cy, r - 16, r + 14,
               {{0, kWhite, 0}, {0.45, kWhite, 0.95}, {0.6, kWhite, 0.7}, {1, kWhite, 0}});
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        // The offset of an eighth of pi keeps the stars off the axes. At 160 units a large star
        // reaches 72.4 + 11 = 83.4 from the centre, more than the 80 available straight up or
        // sideways, but at 22.5 degrees that is only about 77 along the axis.
        const double a = i * kPi / 4 + kPi / 8;
        const double len = i % 2 ? 12 : 20;
        starPath(cr, cx + (r + 6 + len * 0.6) * std::cos(a), cy + (r + 6 + len * 0.6) * std::sin(a), len * 0.55,
                 len * 0.12, 4, a * 180 / kPi);
        setColour(cr, kWhite);
        cairo_fill(cr);
    }
}

void drawGlow(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    // The glow fades to nothing at half the width, so the corners of the square are clear and no
    // edge shows when the picture is tinted.
    fillRadial(cr, w / 2, h / 2, 0, w / 2,
               {{0, kWhite, 1}, {0.2, kWhite, 0.8}, {0.45, kWhite, 0.42}, {0.7, kWhite, 0.14}, {1, kWhite, 0}});
    cairo_new_path(cr);
}

void drawCursor(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w * 0.36;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r + 10, 0, 2 * kPi);
    // The bright band lies between 0.84 and 0.9 of the radius, about 37 to 40 units at a size of
    // 96, with a faint wash inside it. The disc ends at 44.6, short of the picture's edge at 48.
    fillRadial(cr, cx, cy, 0, r + 10,
               {{0, kWhite, 0.12}, {0.7, kWhite, 0.2}, {0.84, kWhite, 0.75}, {0.9, kWhite, 0.75}, {1, kWhite, 0}});
    cairo_new_path(cr);
}

// ---- strip behind the new-sushi list ----
void drawStrip(cairo_t* cr, double w, double h) {
    const double x = 4, y = 6, sw = w - 8, sh = h - 14, radius = 36;
    softShadow(cr, roundedRect(x, y + 3, sw, sh, radius), 0, 0, 10, hex(0x9a6a50), 0.18);
    roundedRectPath(cr, x, y, sw, sh, radius);
    // Both the fill and the shadow are weak, so the background still shows through the strip.
    fillLinear(cr, 0, y, 0, y + sh, {{0, kWhite, 0.7}, {1, kWhite, 0.5}});
    strokePath(cr, kWhite, 3, 0.9);
    roundedRectPath(cr, x + 8, y + 8, sw - 16, sh - 16, radius - 8);
    setDash(cr, 6, 8);
    strokePath(cr, hex(0xf3c9b0), 1.6, 0.8);
    // Nothing is stroked after this here, but the context is left with solid lines for whoever
    // draws on it next.
    setDash(cr, 0, 0);
}

}  // namespace

// Sizes are logical units. Many details are fixed lengths and do not scale: the turn arrow's curve
// follows the button size but its head does not, so check the drawing after changing a size. The
// two buttons use lambdas because the painter signature has no room for the direction.
PictureList uiPictures() {
    return {
        logicalPicture("ui/background.png", 720, 1280, drawBackground),
        logicalPicture("ui/board.png", 660, 660, drawBoard),
        logicalPicture("ui/cell.png", 120, 120, drawCell),
        logicalPicture("ui/button_left.png", 150, 150,
                       [](cairo_t* cr, double w, double h) { drawTurnButton(cr, w, h, false); }),
        logicalPicture("ui/button_right.png", 150, 150,
                       [](cairo_t* cr, double w, double h) { drawTurnButton(cr, w, h, true); }),
        logicalPicture("ui/next_plate.png", 190, 190, drawNextPlate),
        logicalPicture("ui/score_panel.png", 460, 130, drawScorePanel),
        logicalPicture("ui/book_entry_bg.png", 100, 110, drawBookEntryBg),
        logicalPicture("ui/book_entry_table.png", 90, 26, drawBookEntryTable),
        logicalPicture("ui/particle_star.png", 64, 64, drawParticleStar),
        logicalPicture("ui/sparkle.png", 160, 160, drawSparkle),
        logicalPicture("ui/glow.png", 256, 256, drawGlow),
        logicalPicture("ui/cursor.png", 96, 96, drawCursor),
        logicalPicture("ui/strip.png", 720, 150, drawStrip),
    };
}

}  // namespace artgen
