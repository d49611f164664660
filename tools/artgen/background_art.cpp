// Background scenes drawn at one pixel per logical unit: soft, large shapes that stretch
// cleanly to twice the size, which keeps twelve full screens cheap to draw. Every scene
// leaves a floor or ground from about y 880 down, where the pet stands.
#include "tools/artgen/background_art.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {

// Paints the background scenes as cairo vector drawings and lists them as pictures to be rendered
// later. Each scene works from back to front: sky or wall, distant shapes, ground, details, and a
// soft light laid over the result. The scenes share small helpers for bands, clouds, hills and
// trees, and take scattered details from a locally seeded generator, so no state passes between
// them. Painting order matters throughout, because later shapes hide the edges of earlier ones.
constexpr double kW = kBackgroundWidth, kH = kBackgroundHeight;
constexpr double kFloorY = 880;

// Small deterministic generator, so scattered details land in the same place every build.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state_(seed) {}
    // Returns a value from low up to, but not including, high, and advances the state. Each result
    // depends on the number of draws before it, so adding a draw in the middle of a scene moves
    // everything scattered after it.
    double between(double low, double high) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low 8 bits are
        // dropped because they vary least well. Seed 3 gives state 1018897798, shifted to 3980069,
        // a fraction of about 0.237.
        state_ = state_ * 1664525u + 1013904223u;
        return low + (high - low) * ((state_ >> 8) / static_cast<double>(1u << 24));
    }

private:
    uint32_t state_;
};

void band(cairo_t* cr, double y0, double y1, std::initializer_list<Stop> stops) {
    cairo_rectangle(cr, 0, y0, kW, y1 - y0);
    fillLinear(cr, 0, y0, 0, y1, stops);
    // fillLinear leaves its path in place (the room's window uses it as a clip afterwards), so it
    // must be dropped here or the next shape would include this rectangle.
    cairo_new_path(cr);
}

void disc(cairo_t* cr, double x, double y, double rx, double ry, const Rgb& colour, double alpha = 1.0) {
    ellipsePath(cr, x, y, rx, ry);
    setColour(cr, colour, alpha);
    cairo_fill(cr);
}

// Draws a cloud around (x, y), about 183 * s wide. The puffs are centre offsets and radii in units
// of 60 * s: with s = 1 the first lies 60 left and 12 down with radius 33.
void cloud(cairo_t* cr, double x, double y, double s, double alpha = 0.95) {
    const double puffs[][3] = {{-1.0, 0.2, 0.55}, {-0.35, -0.25, 0.75}, {0.45, -0.1, 0.65}, {1.05, 0.25, 0.45},
                               {0.0, 0.3, 0.6}};
    cairo_new_path(cr);
    for (const auto& p : puffs) {
        // Without a new sub-path cairo_arc would join each circle to the previous one with a
        // straight line. Filling the circles as one path keeps their overlaps from showing when
        // alpha is below 1.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * 60 * s, y + p[1] * 60 * s, p[2] * 60 * s, 0, 2 * kPi);
    }
    setColour(cr, kWhite, alpha);
    cairo_fill(cr);
    softSpot(cr, x, y + 26 * s, 80 * s, 10 * s, hex(0xc8d8f0), 0.35);
}

// A rolling hill line from the left edge to the right, filled down to `bottom`.
void hills(cairo_t* cr, double y, double amplitude, double period, double phase, double bottom,
           std::initializer_list<Stop> stops) {
    cairo_move_to(cr, 0, bottom);
    // Runs one step past the right edge, so the line reaches it whatever the width is. The height
    // sums two waves and strays at most 1.4 * amplitude from y. x / period is in radians, so a
    // period of 60 repeats the main wave about every 377 units.
    for (double x = 0; x <= kW + 8; x += 8) {
        cairo_line_to(cr, x, y - amplitude * std::sin(phase + x / period) - amplitude * 0.4 * std::sin(x / period * 2.3));
    }
    cairo_line_to(cr, kW, bottom);
    cairo_close_path(cr);
    fillLinear(cr, 0, y - amplitude, 0, bottom, stops);
    cairo_new_path(cr);
}

// A second radius of only 0.28 r makes the four arms thin, like a glint rather than a solid star.
void twinkle(cairo_t* cr, double x, double y, double r, const Rgb& colour, double alpha) {
    starPath(cr, x, y, r, r * 0.28, 4);
    setColour(cr, colour, alpha);
    cairo_fill(cr);
}

void sun(cairo_t* cr, double x, double y, double r, const Rgb& colour) {
    // The glow goes down first and reaches 2.2 times the radius, so the paler disc sits on top of
    // it.
    softSpot(cr, x, y, r * 2.2, r * 2.2, colour, 0.5);
    disc(cr, x, y, r, r, lighter(colour, 0.5));
}

// A puffy tree: trunk and a cluster of round canopy blobs.
void tree(cairo_t* cr, double x, double ground, double size, const Rgb& leaves, const Rgb& trunk) {
    // The trunk narrows upwards and is painted first, because the canopy has to cover its top. The
    // blobs reach from 0.55 to 2.0 sizes above the ground: a tree of size 300 is 600 tall.
    cairo_move_to(cr, x - size * 0.12, ground);
    cairo_line_to(cr, x - size * 0.07, ground - size * 1.0);
    cairo_line_to(cr, x + size * 0.07, ground - size * 1.0);
    cairo_line_to(cr, x + size * 0.12, ground);
    cairo_close_path(cr);
    setColour(cr, trunk);
    cairo_fill(cr);
    const double blobs[][3] = {{0, -1.35, 0.55}, {-0.45, -1.05, 0.42}, {0.45, -1.05, 0.42}, {-0.25, -1.6, 0.4},
                               {0.3, -1.55, 0.42}, {0, -0.95, 0.4}};
    for (const auto& b : blobs) {
        ellipsePath(cr, x + b[0] * size, ground + b[1] * size, b[2] * size, b[2] * size);
        // The highlight sits up and to the left by 0.25 sizes in all. That stays inside even the
        // smallest gradient circle (0.44 sizes), which a radial gradient needs in order to colour
        // the whole blob.
        fillRadialOffset(cr, x + (b[0] - 0.15) * size, ground + (b[1] - 0.2) * size, 0, x + b[0] * size,
                         ground + b[1] * size, b[2] * size * 1.1, {{0, lighter(leaves, 0.35)}, {1, leaves}});
        cairo_new_path(cr);
    }
}

void fallingPetals(cairo_t* cr, uint32_t seed, int count, const Rgb& colour, double top, double bottom) {
    Scatter at(seed);
    for (int i = 0; i < count; ++i) {
        // Each petal uses five draws: x, y, size, angle and opacity. Raising the count therefore
        // keeps the earlier petals where they were and only adds new ones. Half a turn is enough,
        // since an ellipse looks the same after 180 degrees.
        const double x = at.between(0, kW), y = at.between(top, bottom), s = at.between(6, 11);
        ellipsePath(cr, x, y, s, s * 0.55, at.between(0, 180));
        setColour(cr, colour, at.between(0.6, 0.95));
        cairo_fill(cr);
    }
}

// A soft light from above, so every scene has the same gentle glow behind the pet.
void roomLight(cairo_t* cr) {
    // Covers the full canvas with white that fades from 0.28 at the centre to nothing 700 units
    // out. It tints whatever is already there, so scenes call it last.
    cairo_rectangle(cr, 0, 0, kW, kH);
    fillRadial(cr, kW / 2, 620, 0, 700, {{0, kWhite, 0.28}, {1, kWhite, 0}});
    cairo_new_path(cr);
}

// ---- 0: cosy room ----
void sceneRoom(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xfff4e6)}, {1, hex(0xffe6d2)}});
    // The stripes gather in one path and are filled together after the loop.
    for (double x = 30; x < kW; x += 90) {
        cairo_rectangle(cr, x, 0, 36, kFloorY);
    }
    setColour(cr, hex(0xffdcc4), 0.35);
    cairo_fill(cr);
    // Window with sky and curtains.
    roundedRectPath(cr, 190, 230, 340, 380, 170);
    setColour(cr, hex(0xd9a878));
    cairo_fill(cr);
    // The pane is the frame inset by 16 on each side, and its radius of 154 is half its width, so
    // both ends are round and only y 400 to 442 has straight sides.
    roundedRectPath(cr, 206, 246, 308, 350, 154);
    fillLinear(cr, 0, 246, 0, 596, {{0, hex(0xaee0fa)}, {1, hex(0xe4f6ff)}});
    cairo_save(cr);
    // The pane's path, still current after the gradient, becomes the clip that keeps clouds and
    // hills inside the window. The restore below lifts it; otherwise the rest of the room would be
    // cut to the pane as well.
    cairo_clip(cr);
    cloud(cr, 300, 420, 0.9);
    cloud(cr, 450, 330, 0.6);
    hills(cr, 560, 14, 60, 0.5, 600, {{0, hex(0xb8e6a0)}, {1, hex(0x90d080)}});
    cairo_restore(cr);
    cairo_rectangle(cr, 354, 246, 12, 350);
    // The crossbar lies at y 430 to 442, within the straight part of the pane, so its ends meet
    // the frame.
    cairo_rectangle(cr, 206, 430, 308, 12);
    setColour(cr, hex(0xd9a878));
    cairo_fill(cr);
    // One outline serves both curtains: multiplying the offsets by side mirrors it, with the
    // flared edge always outwards.
    for (int side : {-1, 1}) {
        const double x = kW / 2 + side * 200;
        cairo_move_to(cr, x - side * 0, 200);
        cairo_curve_to(cr, x - side * 40, 340, x + side * 10, 520, x - side * 30, 660);
        cairo_line_to(cr, x + side * 70, 660);
        cairo_curve_to(cr, x + side * 80, 480, x + side * 60, 320, x + side * 70, 200);
        cairo_close_path(cr);
        fillLinear(cr, x - 60, 0, x + 60, 0, {{0, hex(0xffb8c8)}, {0.5, hex(0xffd0dc)}, {1, hex(0xffa8bc)}});
        cairo_new_path(cr);
    }
    // The rod covers y 190 to 212 and is drawn after the curtains to hide their top edges at 200.
    roundedRectPath(cr, 150, 190, 420, 22, 11);
    setColour(cr, hex(0xc89060));
    cairo_fill(cr);
    // Shelf with a potted plant and a little frame.
    roundedRectPath(cr, 560, 720, 130, 16, 6);
    setColour(cr, hex(0xd09a68));
    cairo_fill(cr);
    roundedRectPath(cr, 585, 668, 44, 52, 10);
    setColour(cr, hex(0xff9a8a));
    cairo_fill(cr);
    // Each entry is the centre x, centre y and tilt in degrees of one leaf.
    for (const auto& l : {std::array<double, 3>{596, 650, -30}, {620, 648, 30}, {607, 636, 0}}) {
        ellipsePath(cr, l[0], l[1], 10, 22, l[2]);
        setColour(cr, hex(0x8ad07a));
        cairo_fill(cr);
    }
    roundedRectPath(cr, 40, 600, 100, 120, 12);
    setColour(cr, hex(0xe0b080));
    cairo_fill(cr);
    roundedRectPath(cr, 52, 612, 76, 96, 8);
    fillLinear(cr, 0, 612, 0, 708, {{0, hex(0xfff0f4)}, {1, hex(0xffd8e2)}});
    cairo_new_path(cr);
    // A wide oval with two upright ones above it makes a small rabbit portrait.
    disc(cr, 90, 668, 20, 16, kWhite);
    disc(cr, 80, 648, 6, 14, kWhite);
    disc(cr, 100, 648, 6, 14, kWhite);
    // Wooden floor, skirting and a round rug.
    band(cr, kFloorY - 20, kFloorY, {{0, hex(0xf2d2b4)}, {1, hex(0xe0b48a)}});
    band(cr, kFloorY, kH, {{0, hex(0xeec08e)}, {1, hex(0xd89a62)}});
    // The gap grows before it is added, so the lines fall at 920, 967.2, about 1023 and so on. The
    // widening spacing makes the floor recede.
    for (double y = kFloorY + 40, gap = 40; y < kH; gap *= 1.18, y += gap) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, kW, y);
    }
    // The board edges fan out from 40 apart at the wall to 150 apart at the bottom, in keeping
    // with the widening cross lines. Both sets are stroked as one path.
    for (int i = -6; i <= 6; ++i) {
        cairo_move_to(cr, kW / 2 + i * 40, kFloorY);
        cairo_line_to(cr, kW / 2 + i * 150, kH);
    }
    strokePath(cr, hex(0xb87a48), 2, 0.3);
    disc(cr, kW / 2, 1010, 290, 74, hex(0xff9fb4));
    // Sitting 4 higher than the disc beneath, this one leaves a thicker rim at the front, which
    // gives the rug some depth.
    disc(cr, kW / 2, 1006, 262, 62, hex(0xffc4d2));
    ellipsePath(cr, kW / 2, 1006, 236, 52);
    setDash(cr, 10, 10);
    strokePath(cr, kWhite, 4, 0.8);
    // The dash is part of the cairo state, so it has to be reset or later outlines would come out
    // dashed.
    setDash(cr, 0, 0);
    roomLight(cr);
}

// ---- 1: spring sakura park ----
void sceneSakura(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xcdeefc)}, {0.7, hex(0xffe6ee)}, {1, hex(0xfff2f0)}});
    cloud(cr, 180, 200, 1.1);
    cloud(cr, 560, 320, 0.8);
    // The hills run 40 below the floor line, and the ground band painted later covers the surplus,
    // so no gap can open between them.
    hills(cr, 760, 30, 110, 0.3, kFloorY + 40, {{0, hex(0xcdeeb8)}, {1, hex(0xb0e0a0)}});
    tree(cr, 90, 900, 300, hex(0xffb8cc), hex(0xb07a60));
    tree(cr, 650, 880, 260, hex(0xffc8d8), hex(0xb07a60));
    band(cr, kFloorY, kH, {{0, hex(0xa8dc8c)}, {1, hex(0x86c870)}});
    // The path widens from 120 at the floor line to 600 at the bottom edge, which makes it lead
    // towards the viewer.
    cairo_move_to(cr, kW / 2 - 60, kFloorY);
    cairo_curve_to(cr, kW / 2 - 160, 1040, kW / 2 - 260, 1160, kW / 2 - 300, kH);
    cairo_line_to(cr, kW / 2 + 300, kH);
    cairo_curve_to(cr, kW / 2 + 260, 1160, kW / 2 + 160, 1040, kW / 2 + 60, kFloorY);
    cairo_close_path(cr);
    fillLinear(cr, 0, kFloorY, 0, kH, {{0, hex(0xfbe8cc)}, {1, hex(0xf0d0a8)}});
    cairo_new_path(cr);
    fallingPetals(cr, 11u, 60, hex(0xffa8c0), 0, kH);
    roomLight(cr);
}

// ---- 2: seaside ----
void sceneBeach(cairo_t* cr) {
    band(cr, 0, 700, {{0, hex(0x8ed4f8)}, {1, hex(0xd8f2ff)}});
    sun(cr, 560, 200, 60, hex(0xffe88a));
    cloud(cr, 170, 260, 1.0);
    cloud(cr, 420, 420, 0.7);
    band(cr, 700, 880, {{0, hex(0x6cc4e8)}, {1, hex(0x9ee0f4)}});
    for (double y = 720; y < 880; y += 28) {
        // Alternate rows shift by half a spacing: 720 / 28 is 25, odd, so that row starts at 40,
        // while 748 / 28 is 26 and starts at 0.
        for (double x = (static_cast<int>(y) / 28 % 2) * 40; x < kW; x += 80) {
            cairo_new_path(cr);
            // With y pointing down, angles from pi to 2 pi trace the upper side of the circle, so
            // each ripple arches upwards.
            cairo_arc(cr, x, y, 14, kPi * 1.1, kPi * 1.9);
            strokePath(cr, kWhite, 3, 0.6);
        }
    }
    cairo_move_to(cr, 0, 880);
    // The wavy edge stays between y 864 and 880 and the sea ends at 880, so the sand always
    // overlaps the water.
    for (double x = 0; x <= kW; x += 8) cairo_line_to(cr, x, 872 + 8 * std::sin(x / 40));
    cairo_line_to(cr, kW, kH);
    cairo_line_to(cr, 0, kH);
    cairo_close_path(cr);
    fillLinear(cr, 0, 870, 0, kH, {{0, hex(0xfff0cc)}, {1, hex(0xf4d8a0)}});
    cairo_new_path(cr);
    // Parasol, shells and a starfish.
    cairo_move_to(cr, 110, 1120);
    cairo_line_to(cr, 150, 880);
    strokePath(cr, hex(0xc09070), 6);
    cairo_new_path(cr);
    cairo_arc(cr, 152, 880, 110, kPi * 1.05, kPi * 1.95);
    cairo_close_path(cr);
    setColour(cr, hex(0xff8f9c));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 152, 880);
        // Starting from the centre, the arc call adds the first side of the wedge and closing adds
        // the second. Each stripe spans 0.14 pi, and the last ends at 1.88 pi, short of the
        // canopy's end at 1.95 pi.
        cairo_arc(cr, 152, 880, 110, kPi * (1.18 + i * 0.28), kPi * (1.32 + i * 0.28));
        cairo_close_path(cr);
    }
    setColour(cr, kWhite);
    cairo_fill(cr);
    starPath(cr, 600, 1150, 26, 12, 5, 10);
    setColour(cr, hex(0xffa070));
    cairo_fill(cr);
    disc(cr, 520, 1210, 16, 12, hex(0xffd0dc));
    disc(cr, 230, 1200, 12, 9, hex(0xfff6f0));
    roomLight(cr);
}

// ---- 3: starry night ----
void sceneNight(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0x3a3a78)}, {0.6, hex(0x7a68b0)}, {1, hex(0xc8a0d0)}});
    // The stars and the fireflies further down share this generator, so changing the number of
    // stars also moves the fireflies.
    Scatter at(3u);
    for (int i = 0; i < 70; ++i) {
        const double x = at.between(0, kW), y = at.between(0, 760), r = at.between(3, 9);
        twinkle(cr, x, y, r, hex(0xfff6d0), at.between(0.5, 1));
    }
    softSpot(cr, 540, 220, 150, 150, hex(0xfff6c0), 0.35);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ellipsePath(cr, 540, 220, 70, 70);
    ellipsePath(cr, 572, 196, 62, 62);
    setColour(cr, hex(0xfff2b0));
    cairo_fill(cr);
    // The fill rule outlasts the fill. Left at even-odd, it would punch holes where the parts of a
    // later path overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    hills(cr, 800, 40, 130, 1.2, kFloorY + 40, {{0, hex(0x6a5a9a)}, {1, hex(0x5a4a88)}});
    band(cr, kFloorY, kH, {{0, hex(0x5a6aa0)}, {1, hex(0x3e4a80)}});
    for (int i = 0; i < 18; ++i) {
        const double x = at.between(20, kW - 20), y = at.between(kFloorY + 20, kH - 160);
        softSpot(cr, x, y, 14, 14, hex(0xf6ff9a), 0.6);
        disc(cr, x, y, 3, 3, hex(0xfcffd0));
    }
    // This scene has its own glow in place of roomLight(), tinted and a little weaker, so the dark
    // sky is not washed out as much.
    cairo_rectangle(cr, 0, 0, kW, kH);
    fillRadial(cr, kW / 2, 640, 0, 600, {{0, hex(0xfff0ff), 0.22}, {1, hex(0xfff0ff), 0}});
    cairo_new_path(cr);
}

// ---- 4: sushi counter ----
void sceneSushiCounter(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xf6e2c4)}, {1, hex(0xeccca4)}});
    for (double x = 0; x < kW; x += 120) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, kFloorY);
    }
    strokePath(cr, hex(0xc89a6a), 3, 0.35);
    // Noren curtain in three panels with a wave pattern.
    for (int i = 0; i < 3; ++i) {
        // Panels 200 wide at steps of 220 leave slits of 20 between them.
        const double x = 40 + i * 220;
        roundedRectPath(cr, x, 60, 200, 300, 14);
        fillLinear(cr, 0, 60, 0, 360, {{0, hex(0x4a5a9a)}, {1, hex(0x3a4a86)}});
        cairo_save(cr);
        cairo_clip(cr);
        for (double wy = 240; wy < 380; wy += 30) {
            // The waves start before the panel and run past it, and the clip trims them to its
            // rounded outline. Rows alternate by 20, half the wave spacing: 240 / 30 is even and
            // 270 / 30 is odd.
            for (double wx = x - 20; wx < x + 220; wx += 40) {
                cairo_new_path(cr);
                cairo_arc(cr, wx + (static_cast<int>(wy) / 30 % 2) * 20, wy, 18, kPi, 2 * kPi);
                strokePath(cr, kWhite, 3, 0.55);
            }
        }
        cairo_restore(cr);
    }
    disc(cr, kW / 2, 170, 46, 46, kWhite, 0.9);
    disc(cr, kW / 2, 170, 30, 30, hex(0xff6a6a), 0.9);
    roundedRectPath(cr, 20, 48, kW - 40, 20, 10);
    setColour(cr, hex(0xa87048));
    cairo_fill(cr);
    // Red lanterns.
    for (double x : {90.0, 630.0}) {
        cairo_move_to(cr, x, 360);
        cairo_line_to(cr, x, 420);
        strokePath(cr, hex(0x5a3a2a), 3);
        disc(cr, x, 500, 62, 86, hex(0xff6a5a));
        for (int r = -2; r <= 2; ++r) {
            // The ribs shrink faster in height than in width, from 62 by 86 to 58 by 66 and 54 by
            // 46, so they read as rings around a round body.
            ellipsePath(cr, x, 500, 62 - std::abs(r) * 4.0, 86 - std::abs(r) * 20.0);
        }
        strokePath(cr, hex(0xd0403a), 2, 0.5);
        softSpot(cr, x - 20, 470, 18, 30, kWhite, 0.45);
        // The body spans y 414 to 586. Caps at 410 and 576 cover both ends, and the upper one also
        // hides the end of the cord at 420.
        roundedRectPath(cr, x - 34, 410, 68, 16, 6);
        roundedRectPath(cr, x - 34, 576, 68, 16, 6);
        setColour(cr, hex(0x3a2a2a));
        cairo_fill(cr);
    }
    // Wooden menu tags.
    for (int i = 0; i < 5; ++i) {
        const double x = 200 + i * 66;
        softSpot(cr, x + 27, 668, 30, 6, hex(0x8a5a3a), 0.25);
        roundedRectPath(cr, x, 470, 50, 190, 6);
        setColour(cr, hex(0xfff6e4));
        cairo_fill(cr);
        roundedRectPath(cr, x + 12, 500, 26, 26, 13);
        setColour(cr, i % 2 ? hex(0xff8f6a) : hex(0xffb8c8));
        cairo_fill(cr);
        // Brush strokes standing for the dish names.
        for (int stroke = 0; stroke < 3; ++stroke) {
            // The strokes start 34 apart and are 26 tall, so the last one ends at y 642, inside a
            // tag that ends at 660. The horizontal terms change the slant from one stroke to the
            // next.
            cairo_move_to(cr, x + 25 - 4 + stroke * 2.5, 548 + stroke * 34);
            cairo_line_to(cr, x + 25 + 3 - stroke * 2, 574 + stroke * 34);
        }
        strokePath(cr, hex(0x5a3a2a), 5, 0.75);
    }
    // Hinoki counter.
    band(cr, kFloorY - 30, kFloorY, {{0, hex(0xc88a58)}, {1, hex(0xa86a3a)}});
    band(cr, kFloorY, kH, {{0, hex(0xf6d8aa)}, {1, hex(0xe6b884)}});
    Scatter at(4u);
    // The random step makes the grain lines unevenly spaced, from 14 up to 30 apart.
    for (double y = kFloorY + 20; y < kH; y += at.between(14, 30)) {
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, 240, y + at.between(-6, 6), 480, y + at.between(-6, 6), kW, y);
    }
    strokePath(cr, hex(0xb88050), 1.5, 0.25);
    // A tea cup and a dish of pickled ginger on the counter.
    softSpot(cr, 614, 1012, 46, 10, hex(0x8a5a3a), 0.3);
    roundedRectPath(cr, 580, 930, 68, 80, 18);
    // The gradient runs sideways with its light stop off centre, which makes the flat rectangle
    // look like a round cup.
    fillLinear(cr, 580, 0, 648, 0, {{0, hex(0x9ac0a0)}, {0.4, hex(0xc4e0c4)}, {1, hex(0x86ae8e)}});
    cairo_new_path(cr);
    ellipsePath(cr, 614, 932, 34, 8);
    setColour(cr, hex(0x7aa070));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 600 + i * 14, 916);
        cairo_curve_to(cr, 592 + i * 14, 896, 610 + i * 14, 884, 602 + i * 14, 864);
    }
    strokePath(cr, kWhite, 4, 0.6);
    softSpot(cr, 110, 1030, 60, 10, hex(0x8a5a3a), 0.3);
    disc(cr, 110, 1018, 56, 16, kWhite);
    disc(cr, 110, 1014, 44, 10, hex(0xf2f2f2));
    for (int i = 0; i < 4; ++i) disc(cr, 96 + i * 9, 1008 - (i % 2) * 4, 12, 6, hex(0xffb8b0));
    roomLight(cr);
}

// ---- 5: tea field ----
void sceneTeaField(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xbfe8fb)}, {1, hex(0xf2fbf0)}});
    cairo_move_to(cr, 180, 700);
    cairo_line_to(cr, 330, 470);
    cairo_curve_to(cr, 350, 450, 370, 450, 390, 470);
    cairo_line_to(cr, 540, 700);
    cairo_close_path(cr);
    fillLinear(cr, 0, 450, 0, 700, {{0, hex(0xa8b8e0)}, {1, hex(0xc8d4f0)}});
    cairo_new_path(cr);
    // The snow cap repeats the summit curve of the mountain point for point, so the two outlines
    // coincide there. At y 500 the slope is at about x 310, and the cap starts at 312, just inside
    // it.
    cairo_move_to(cr, 312, 500);
    cairo_line_to(cr, 330, 470);
    cairo_curve_to(cr, 350, 450, 370, 450, 390, 470);
    cairo_line_to(cr, 408, 500);
    cairo_curve_to(cr, 390, 520, 380, 496, 360, 516);
    cairo_curve_to(cr, 340, 496, 330, 520, 312, 500);
    cairo_close_path(cr);
    setColour(cr, kWhite);
    cairo_fill(cr);
    cloud(cr, 150, 260, 0.9);
    cloud(cr, 580, 200, 0.7);
    hills(cr, 700, 30, 120, 0.8, 900, {{0, hex(0xa8dc8a)}, {1, hex(0x8ccc70)}});
    hills(cr, 800, 24, 90, 2.0, kH, {{0, hex(0x9ad480)}, {1, hex(0x7cc064)}});
    for (int row = 0; row < 9; ++row) {
        // The squared term widens the gaps towards the viewer: rows lie at 830, 856, 894 and 944,
        // each gap 12 larger than the last. The strokes thicken along with them.
        const double y = 830 + row * row * 6.0 + row * 20;
        cairo_move_to(cr, -20, y + 20);
        cairo_curve_to(cr, 200, y - 20, 520, y - 20, kW + 20, y + 20);
        strokePath(cr, hex(0x5aa850), 10 + row * 3.0, 0.55);
        // The same curve again, 6 higher and much thinner, lights the top of the hedge. Both begin
        // and end 20 outside the canvas so their ends are not seen.
        cairo_move_to(cr, -20, y + 14);
        cairo_curve_to(cr, 200, y - 26, 520, y - 26, kW + 20, y + 14);
        strokePath(cr, hex(0xc0ec9c), 3 + row * 0.8, 0.6);
    }
    roomLight(cr);
}

// ---- 6: autumn maple forest ----
void sceneAutumn(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xffe2c4)}, {1, hex(0xfff2e0)}});
    hills(cr, 760, 36, 120, 0.4, kFloorY + 40, {{0, hex(0xf0c08a)}, {1, hex(0xe8ac74)}});
    tree(cr, 70, 900, 280, hex(0xff8a5a), hex(0x9a6048));
    tree(cr, 250, 800, 150, hex(0xffc05a), hex(0x9a6048));
    tree(cr, 520, 810, 170, hex(0xff6a5a), hex(0x9a6048));
    tree(cr, 680, 900, 250, hex(0xffa04a), hex(0x9a6048));
    band(cr, kFloorY, kH, {{0, hex(0xe8b880)}, {1, hex(0xd89a64)}});
    fallingPetals(cr, 6u, 50, hex(0xff8a4a), 0, kH);
    // This second fall starts at the floor line, which leaves more leaves on the ground than in
    // the air. Its own seed keeps it from repeating the positions of the first.
    fallingPetals(cr, 66u, 40, hex(0xffc04a), kFloorY, kH);
    roomLight(cr);
}

// ---- 7: snowy field ----
void sceneSnow(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xc4dcf4)}, {1, hex(0xeef4fc)}});
    hills(cr, 760, 40, 140, 1.4, kFloorY + 40, {{0, kWhite}, {1, hex(0xe0ecf8)}});
    for (const auto& p : {std::array<double, 3>{110, 880, 1.0}, {610, 860, 0.8}, {470, 790, 0.5}}) {
        const double x = p[0], ground = p[1], s = p[2];
        for (int tier = 0; tier < 3; ++tier) {
            // Each tier starts 70 * s lower and is 130 * s tall, so it overlaps the one above by
            // 60 * s. Painting from the top down puts the wider tiers in front.
            const double top = ground - 300 * s + tier * 70 * s, half = (70 + tier * 30) * s;
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x + half, top + 130 * s);
            cairo_line_to(cr, x - half, top + 130 * s);
            cairo_close_path(cr);
            setColour(cr, hex(0x6aa88a));
            cairo_fill(cr);
            cairo_move_to(cr, x, top);
            // At 60 of its 130 units down, the tier is about 0.46 * half wide on each side. The
            // snow reaches 0.5, so it hangs slightly over the edge.
            cairo_line_to(cr, x + half * 0.5, top + 60 * s);
            cairo_curve_to(cr, x + half * 0.2, top + 70 * s, x - half * 0.2, top + 54 * s, x - half * 0.5, top + 60 * s);
            cairo_close_path(cr);
            setColour(cr, kWhite);
            cairo_fill(cr);
        }
    }
    band(cr, kFloorY, kH, {{0, hex(0xf6faff)}, {1, hex(0xdce8f6)}});
    // Snowman on the right, waving its twig arms.
    softSpot(cr, 610, 1062, 80, 14, hex(0x8aa0c8), 0.35);
    cairo_move_to(cr, 572, 960);
    cairo_line_to(cr, 530, 930);
    cairo_move_to(cr, 648, 960);
    cairo_line_to(cr, 690, 926);
    strokePath(cr, hex(0x8a6a50), 5);
    disc(cr, 610, 1010, 60, 56, kWhite);
    disc(cr, 610, 930, 42, 40, kWhite);
    ellipsePath(cr, 610, 1010, 60, 56);
    ellipsePath(cr, 610, 930, 42, 40);
    strokePath(cr, hex(0xc4d4e8), 3);
    disc(cr, 598, 922, 5, 5, hex(0x3a3a4a));
    disc(cr, 622, 922, 5, 5, hex(0x3a3a4a));
    cairo_move_to(cr, 610, 934);
    cairo_line_to(cr, 636, 940);
    cairo_line_to(cr, 610, 942);
    cairo_close_path(cr);
    setColour(cr, hex(0xff9a4a));
    cairo_fill(cr);
    // The scarf begins and ends almost exactly where the arms start, so its thick stroke covers
    // those joints.
    cairo_move_to(cr, 572, 962);
    cairo_curve_to(cr, 600, 976, 620, 976, 648, 962);
    strokePath(cr, hex(0xff6a7a), 12);
    for (double y : {1000.0, 1026.0}) disc(cr, 610, y, 5, 5, hex(0x6a7aa0));
    Scatter at(7u);
    // The flakes come after the snowman and the trees, so some of them fall in front.
    for (int i = 0; i < 90; ++i) {
        const double x = at.between(0, kW), y = at.between(0, kH), r = at.between(2.5, 6);
        disc(cr, x, y, r, r, kWhite, 0.9);
    }
    roomLight(cr);
}

// ---- 8: candy land ----
void sceneCandy(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xffd6ea)}, {1, hex(0xfff0f6)}});
    cloud(cr, 170, 220, 0.9);
    cloud(cr, 560, 340, 0.8);
    hills(cr, 780, 44, 90, 0.1, kFloorY + 40, {{0, hex(0xd8c0ff)}, {1, hex(0xc8aaf4)}});
    // Lollipops.
    for (const auto& l : {std::array<double, 3>{100, 860, 70}, {620, 840, 60}, {470, 770, 36}}) {
        const double x = l[0], ground = l[1], r = l[2];
        cairo_move_to(cr, x, ground);
        cairo_line_to(cr, x, ground - r * 3.2);
        strokePath(cr, kWhite, r * 0.16);
        const double cy = ground - r * 3.2;
        disc(cr, x, cy, r, r, hex(0xff8fb4));
        // On an empty path the first cairo_line_to only sets the starting point, so the spiral
        // begins at the centre without a stray line leading to it.
        cairo_new_path(cr);
        for (double t = 0; t < 6 * kPi; t += 0.2) {
            // The radius grows with the angle and reaches the rim after three turns, so the turns
            // lie r / 3 apart.
            const double rr = r * t / (6 * kPi);
            cairo_line_to(cr, x + rr * std::cos(t), cy + rr * std::sin(t));
        }
        strokePath(cr, kWhite, r * 0.12);
    }
    // Candy cane.
    cairo_move_to(cr, 300, 880);
    cairo_line_to(cr, 300, 720);
    cairo_arc(cr, 330, 720, 30, kPi, 2 * kPi);
    strokePath(cr, kWhite, 18);
    // The stripes are the same outline stroked again with dashes of 14 on and 14 off. Both
    // outlines must stay identical or the red would slip off the white.
    setDash(cr, 14, 14);
    cairo_move_to(cr, 300, 880);
    cairo_line_to(cr, 300, 720);
    cairo_arc(cr, 330, 720, 30, kPi, 2 * kPi);
    strokePath(cr, hex(0xff6a7a), 18);
    setDash(cr, 0, 0);
    band(cr, kFloorY, kH, {{0, hex(0xffc4d8)}, {1, hex(0xffa8c4)}});
    cairo_move_to(cr, 0, kFloorY);
    // The lower edge hangs 6 to 26 below the floor line while the upper edge is straight, so the
    // icing seems to drip over the pink ground.
    for (double x = 0; x <= kW; x += 4) cairo_line_to(cr, x, kFloorY + 16 + 10 * std::sin(x / 30));
    cairo_line_to(cr, kW, kFloorY);
    cairo_close_path(cr);
    setColour(cr, hex(0xfff6ea));
    cairo_fill(cr);
    Scatter at(8u);
    const std::array<Rgb, 4> sprinkles = {hex(0xffe066), hex(0x8ad8f0), hex(0xa8e08a), kWhite};
    for (int i = 0; i < 70; ++i) {
        // A sprinkle looks the same turned by pi, so half a circle of angles is enough. Its colour
        // comes from the index, not from a draw, and repeats every four.
        const double x = at.between(0, kW), y = at.between(kFloorY + 40, kH), a = at.between(0, kPi);
        cairo_move_to(cr, x - 7 * std::cos(a), y - 7 * std::sin(a));
        cairo_line_to(cr, x + 7 * std::cos(a), y + 7 * std::sin(a));
        strokePath(cr, sprinkles[static_cast<size_t>(i) % sprinkles.size()], 5, 0.9);
    }
    roomLight(cr);
}

// ---- 9: sunset over a lake ----
void sceneSunset(cairo_t* cr) {
    band(cr, 0, 700, {{0, hex(0xa890d8)}, {0.45, hex(0xff9cc0)}, {0.8, hex(0xffc08a)}, {1, hex(0xffe0a0)}});
    // Centred on the horizon and painted before the water, so the water band hides the lower half
    // of the sun.
    sun(cr, kW / 2, 700, 90, hex(0xffd070));
    cloud(cr, 160, 300, 0.8, 0.6);
    cloud(cr, 560, 200, 0.7, 0.6);
    band(cr, 700, 880, {{0, hex(0xffb8a0)}, {1, hex(0xc8a0d0)}});
    for (int i = 0; i < 8; ++i) {
        // The reflected streaks narrow from 160 to 76 across while moving 140 towards the viewer.
        const double y = 712 + i * 20, half = 80 - i * 6;
        cairo_move_to(cr, kW / 2 - half, y);
        cairo_line_to(cr, kW / 2 + half, y);
        strokePath(cr, hex(0xfff0b0), 5, 0.7);
    }
    // Both stops have the same colour, which turns the far shore into a flat silhouette.
    hills(cr, 700, 16, 70, 0.2, 710, {{0, hex(0x9a78b0)}, {1, hex(0x9a78b0)}});
    band(cr, kFloorY, kH, {{0, hex(0xb8d890)}, {1, hex(0x98c478)}});
    cairo_move_to(cr, 0, kFloorY);
    // The uneven grass edge rises 2 to 18 above the floor line and closes 2 below it. The overlap
    // and the shared colour, the first stop of the ground band, hide the join.
    for (double x = 0; x <= kW; x += 6) cairo_line_to(cr, x, kFloorY - 10 - 8 * std::sin(x / 50));
    cairo_line_to(cr, kW, kFloorY + 2);
    cairo_line_to(cr, 0, kFloorY + 2);
    cairo_close_path(cr);
    setColour(cr, hex(0xb8d890));
    cairo_fill(cr);
    for (double x : {60.0, 100.0, 640.0, 668.0}) {
        cairo_move_to(cr, x, 900);
        cairo_curve_to(cr, x + 4, 840, x - 6, 800, x + 2, 770);
        strokePath(cr, hex(0x7aa860), 4);
        disc(cr, x + 2, 780, 7, 22, hex(0x9a6a4a));
    }
    roomLight(cr);
}

// ---- 10: bamboo grove ----
void bambooStalk(cairo_t* cr, double x, double width, const Rgb& colour) {
    cairo_rectangle(cr, x - width / 2, 0, width, kFloorY + 20);
    fillLinear(cr, x - width / 2, 0, x + width / 2, 0,
               {{0, deeper(colour, 0.1)}, {0.35, lighter(colour, 0.35)}, {1, deeper(colour, 0.15)}});
    cairo_new_path(cr);
    // The position decides the height of the first joint, so neighbours differ without random
    // draws: x = 60 gives 80, x = 200 gives 100 and x = 520 gives 120.
    for (double y = 80 + std::fmod(x * 7, 60); y < kFloorY; y += 150) {
        cairo_move_to(cr, x - width / 2 - 2, y);
        cairo_line_to(cr, x + width / 2 + 2, y);
        strokePath(cr, deeper(colour, 0.3), 4, 0.7);
    }
}

void sceneBamboo(cairo_t* cr) {
    band(cr, 0, kFloorY, {{0, hex(0xe4f6d8)}, {1, hex(0xf4fbe8)}});
    // The sine shifts each thin stalk by up to 20 either way, which breaks the even spacing of 70
    // but still leaves at least 30 between centres. They come first and paler, so they stand
    // behind the thick ones.
    for (double x = 20; x < kW; x += 70) bambooStalk(cr, x + 20 * std::sin(x), 18, hex(0xc8e6a8));
    for (double x : {60.0, 200.0, 520.0, 660.0}) bambooStalk(cr, x, 40, hex(0x8ccc6a));
    Scatter at(10u);
    for (int i = 0; i < 40; ++i) {
        const double x = at.between(0, kW), y = at.between(0, 600), a = at.between(-60, 60);
        ellipsePath(cr, x, y, 34, 8, a);
        setColour(cr, hex(0x7ac060), 0.75);
        cairo_fill(cr);
    }
    for (int i = 0; i < 3; ++i) {
        // Each shaft of light slants left or right depending on its index, because the tops are
        // 140 apart and the bottoms 200. It widens from 80 to 100 and fades out at the floor.
        cairo_move_to(cr, 200 + i * 140, 0);
        cairo_line_to(cr, 280 + i * 140, 0);
        cairo_line_to(cr, 160 + i * 200, kFloorY);
        cairo_line_to(cr, 60 + i * 200, kFloorY);
        cairo_close_path(cr);
        fillLinear(cr, 0, 0, 0, kFloorY, {{0, kWhite, 0.35}, {1, kWhite, 0}});
        cairo_new_path(cr);
    }
    band(cr, kFloorY, kH, {{0, hex(0xb8d89a)}, {1, hex(0x98c47c)}});
    for (int i = 0; i < 7; ++i) {
        const double y = 960 + i * 46;
        // Sideways sway and slowly shrinking width make the row of stones look hand-laid.
        disc(cr, kW / 2 + 30 * std::sin(i * 1.3), y, 58 - i * 2.0, 16, hex(0xe0e4d4));
    }
    roomLight(cr);
}

// ---- 11: rainbow above the clouds ----
void sceneRainbow(cairo_t* cr) {
    band(cr, 0, kH, {{0, hex(0x9ad4fa)}, {0.6, hex(0xd8f0ff)}, {1, hex(0xf4faff)}});
    const std::array<Rgb, 6> colours = {hex(0xff9aa8), hex(0xffc48a), hex(0xfff0a0), hex(0xb8e8a0), hex(0xa8d0f8),
                                        hex(0xc8b4f4)};
    for (size_t i = 0; i < colours.size(); ++i) {
        cairo_new_path(cr);
        // The radii drop by 30 per colour while the stroke is 31 wide, so neighbouring arcs
        // overlap slightly and no sky shows between them.
        cairo_arc(cr, kW / 2, 900, 420 - i * 30.0, kPi, 2 * kPi);
        strokePath(cr, colours[i], 31, 0.85);
    }
    Scatter at(12u);
    for (int i = 0; i < 24; ++i) {
        twinkle(cr, at.between(0, kW), at.between(0, 700), at.between(4, 10), kWhite, 0.9);
    }
    cloud(cr, 120, 260, 0.8);
    cloud(cr, 600, 180, 0.7);
    for (int row = 0; row < 4; ++row) {
        // Each row starts 50 further right than the one before, a third of the spacing. Even the
        // smallest clouds here are about 256 wide, so at 150 apart they close into one bank.
        for (double x = -40 + row * 50; x < kW + 80; x += 150) {
            cloud(cr, x, 880 + row * 110, 1.4 + row * 0.2);
        }
    }
    // Fades in from clear to white, so the cloud bank becomes a solid floor without a visible
    // edge.
    band(cr, 1000, kH, {{0, kWhite, 0}, {0.3, kWhite, 0.9}, {1, kWhite}});
    roomLight(cr);
}

using Scene = void (*)(cairo_t*);

// The position in this table is the number in the file name, so swapping two entries swaps two
// pictures. A new scene needs kBackgroundCount raised with it: extra entries don't compile, and
// missing ones would be null pointers.
constexpr std::array<Scene, kBackgroundCount> kScenes = {
    sceneRoom, sceneSakura, sceneBeach,  sceneNight,  sceneSushiCounter, sceneTeaField,
    sceneAutumn, sceneSnow, sceneCandy, sceneSunset, sceneBamboo,       sceneRainbow,
};

}  // namespace

PictureList backgroundPictures() {
    PictureList pictures;
    for (int i = 0; i < kBackgroundCount; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "bg/bg_%02d.png", i);
        const Scene scene = kScenes[static_cast<size_t>(i)];
        // Captures the function pointer by value, since drawing happens after this loop has ended
        // and possibly on another thread. Scenes can run side by side because their generators are
        // local.
        pictures.push_back({path, kBackgroundWidth, kBackgroundHeight, [scene](Canvas& canvas) { scene(canvas.cr()); }});
    }
    return pictures;
}

}  // namespace artgen
