// Topping drawings. Each kind differs in silhouette and pattern, not only in colour,
// so the kinds stay apart for colour-blind players.
#include "tools/artgen/toppings.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {

// Draws eight toppings as cairo vector paths and finds one by key. Each kind has a shape function
// that only adds a silhouette to the current path and a paint function that draws the finished
// picture; the table near the end pairs them, and the lookup hands out a reference to its entry.
// Apart from the round kappa, the painters work in one order: fill the silhouette, clip to it,
// draw details that may overrun, restore, then build the silhouette again and outline it. The
// outline comes last because a stroke made under the clip would lose its outer half.
constexpr double kLine = 2.3;

// The highlight is two layers: a wide faint spot set a little to the right and below, then a small
// tilted ellipse that is nearly opaque. Both scale with size, so a size of 3 gives an ellipse with
// radii 3 by 1.65. The callers in this file that have a clip use it inside that clip, which trims
// the wide spot at the edge.
void gloss(cairo_t* cr, double x, double y, double size) {
    softSpot(cr, x + size * 1.6, y + size * 0.3, size * 4.2, size * 1.6, kWhite, 0.45);
    ellipsePath(cr, x, y, size, size * 0.55, -18);
    setColour(cr, kWhite, 0.9);
    cairo_fill(cr);
}

// Pale parallel strokes inside the current clip.
void curvedStripes(cairo_t* cr, double startX, double gap, int count, double lean, const Rgb& colour,
                   double width, double alpha) {
    // The strokes run from y 20 to 64, beyond the top and bottom of the block, so without the
    // caller's clip their ends would show. The lower end lands 1.6 times lean to the right of the
    // start: with a lean of 7, a stripe starting at 22 ends at 33.2.
    for (int i = 0; i < count; ++i) {
        const double x = startX + i * gap;
        cairo_move_to(cr, x, 20);
        cairo_curve_to(cr, x + lean, 32, x + lean * 0.4, 46, x + lean * 1.6, 64);
        strokePath(cr, colour, width, alpha);
    }
}

// ---- tamago: a boxy omelette block with a nori band ----
void tamagoShape(cairo_t* cr) { roundedRectPath(cr, 15, 27, 70, 28, 8); }

void tamagoPaint(cairo_t* cr) {
    const Rgb egg = hex(0xffd95a);
    // The path survives the gradient fill and is then consumed by cairo_clip, which is why one
    // shape call serves both here and another is needed for the outline.
    tamagoShape(cr);
    fillLinear(cr, 0, 27, 0, 55, {{0, hex(0xfff0a0)}, {0.45, egg}, {1, hex(0xf2b93a)}});
    cairo_save(cr);
    cairo_clip(cr);
    for (double y : {35.5, 44.0}) {
        cairo_move_to(cr, 14, y);
        cairo_curve_to(cr, 30, y + 1.6, 52, y - 1.4, 86, y + 0.8);
        strokePath(cr, hex(0xe6a22e), 1.1, 0.55);
    }
    softSpot(cr, 28, 48, 7, 3, hex(0xe59a32), 0.25);
    softSpot(cr, 72, 38, 6, 2.5, hex(0xe59a32), 0.2);
    gloss(cr, 24, 31.5, 3.0);
    cairo_restore(cr);
    tamagoShape(cr);
    strokePath(cr, deeper(egg, 0.55), kLine);

    // The band spans y 24.5 to 57.5 while the block spans 27 to 55. The 2.5 units of overhang at
    // both ends make it look wrapped around the block, so it has to be drawn after the block's
    // clip is gone and its outline is done.
    roundedRectPath(cr, 42, 24.5, 16, 33, 3.5);
    fillLinear(cr, 42, 0, 58, 0, {{0, hex(0x34463c)}, {0.5, hex(0x26352e)}, {1, hex(0x1b2621)}});
    cairo_save(cr);
    cairo_clip(cr);
    cairo_move_to(cr, 44.5, 27);
    cairo_line_to(cr, 44.5, 55);
    strokePath(cr, hex(0x7a968a), 1.2, 0.55);
    cairo_restore(cr);
    roundedRectPath(cr, 42, 24.5, 16, 33, 3.5);
    strokePath(cr, hex(0x18201c), kLine * 0.8);
}

// ---- maguro: a thick, squarish deep-red block ----
void maguroShape(cairo_t* cr) {
    cairo_move_to(cr, 13, 56);
    cairo_line_to(cr, 19, 30.5);
    cairo_curve_to(cr, 20, 27.5, 22, 26.5, 25, 26.5);
    cairo_curve_to(cr, 40, 24.5, 62, 24.5, 77, 26.5);
    cairo_curve_to(cr, 80, 26.8, 81.5, 28, 82, 30.5);
    cairo_line_to(cr, 88, 56);
    cairo_curve_to(cr, 72, 60.5, 28, 60.5, 13, 56);
    cairo_close_path(cr);
}

void maguroPaint(cairo_t* cr) {
    const Rgb red = hex(0xe23a52);
    maguroShape(cr);
    fillLinear(cr, 0, 26, 0, 59, {{0, hex(0xf76b7c)}, {0.45, red}, {1, hex(0xb8233d)}});
    cairo_save(cr);
    cairo_clip(cr);
    // Five stripes start at x 22, 37, 52, 67 and 82. They go down before the dark lower face, so
    // that face tints their lower ends as well.
    curvedStripes(cr, 22, 15, 5, 7, hex(0xff9aa6), 1.5, 0.45);
    // The cut face of the block, a shade darker along the lower edge.
    cairo_move_to(cr, 10, 50);
    // Only the curved upper edge of this area is meant to be seen. The other corners lie outside
    // the block at x 10 and 90 and y 64, and the clip cuts them to the silhouette.
    cairo_curve_to(cr, 30, 55, 70, 55, 90, 50);
    cairo_line_to(cr, 90, 64);
    cairo_line_to(cr, 10, 64);
    cairo_close_path(cr);
    setColour(cr, hex(0x9e1c35), 0.35);
    cairo_fill(cr);
    gloss(cr, 27, 30.5, 3.2);
    cairo_restore(cr);
    maguroShape(cr);
    strokePath(cr, deeper(red, 0.55), kLine);
}

// ---- salmon: a long drape hanging down both sides, with white fat stripes ----
void salmonShape(cairo_t* cr) {
    // The outline goes up the left side, over the top and down the right, then returns along a
    // raised underside at about y 52 to 55. That arch leaves the two ends hanging lower, down to
    // about y 62, which gives the draped look.
    cairo_move_to(cr, 10, 60);
    cairo_curve_to(cr, 5.5, 53, 13, 34, 30, 29);
    cairo_curve_to(cr, 42, 25.5, 58, 25.5, 70, 29);
    cairo_curve_to(cr, 87, 34, 94.5, 53, 90, 60);
    cairo_curve_to(cr, 86, 64, 80, 61, 73, 55);
    cairo_curve_to(cr, 61, 51.5, 39, 51.5, 27, 55);
    cairo_curve_to(cr, 20, 61, 14, 64, 10, 60);
    cairo_close_path(cr);
}

void salmonPaint(cairo_t* cr) {
    const Rgb orange = hex(0xff8f4a);
    salmonShape(cr);
    fillLinear(cr, 0, 26, 0, 62, {{0, hex(0xffb27a)}, {0.5, orange}, {1, hex(0xf0713a)}});
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        // Starts run from x 8 to 78 in steps of 14, and each stripe drifts 16 to the right on its
        // way down. Starting at y 22 and ending at 66 puts both ends outside the fish, where the
        // clip removes them.
        const double x = 8 + i * 14;
        cairo_move_to(cr, x, 22);
        cairo_curve_to(cr, x + 12, 34, x + 4, 48, x + 16, 66);
        strokePath(cr, hex(0xfff3ea), 3.2, 0.9);
    }
    gloss(cr, 30, 32, 3.0);
    cairo_restore(cr);
    salmonShape(cr);
    strokePath(cr, deeper(orange, 0.55), kLine);
}

// ---- ebi: a butterflied shrimp with segmented top and a red tail fan ----
void ebiBodyShape(cairo_t* cr) {
    cairo_move_to(cr, 14, 56);
    cairo_curve_to(cr, 8, 48, 12, 36, 20, 32);
    // Segment bumps along the back.
    const double xs[] = {20, 32, 44, 56, 68, 80};
    // Six x positions give five bumps, so the loop stops while i + 1 is still a valid index.
    for (int i = 0; i + 1 < 6; ++i) {
        const double x0 = xs[i];
        const double x1 = xs[i + 1];
        // The back rises slightly over the first three bumps (28.5, 27.9, 27.3) and falls over the
        // last two (27.5, 29.1). Each bump ends 1.5 below its own y, so the last one finishes at
        // (80, 30.6), where the curve down the right side takes over.
        const double y = i < 3 ? 28.5 - i * 0.6 : 27.5 + (i - 3) * 1.6;
        cairo_curve_to(cr, x0 + 2, y - 4.5, x1 - 2, y - 4.5, x1, y + 1.5);
    }
    cairo_curve_to(cr, 88, 38, 90, 50, 84, 55);
    cairo_curve_to(cr, 70, 60, 30, 61, 14, 56);
    cairo_close_path(cr);
}

void ebiTailShape(cairo_t* cr) {
    ellipsePath(cr, 80, 29, 5, 9.5, 20);
    ellipsePath(cr, 85.5, 35.5, 4.5, 8.5, 55);
    ellipsePath(cr, 74.5, 26.5, 4.2, 8.5, -8);
}

// The silhouette joins tail and body in one path. The painter calls the two parts separately,
// because they have different fills and outlines.
void ebiShape(cairo_t* cr) {
    ebiTailShape(cr);
    ebiBodyShape(cr);
}

void ebiPaint(cairo_t* cr) {
    const Rgb coral = hex(0xff7a5a);
    // The three tail ellipses overlap in a single path. Under the even-odd rule parts of the
    // overlaps could come out as holes; the winding rule does not treat them that way. This is set
    // outside the save below, so it stays in force on the context after the function returns.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ebiTailShape(cr);
    fillLinear(cr, 0, 16, 0, 46, {{0, hex(0xd9323a)}, {0.5, hex(0xff5a47)}, {1, hex(0xffa27e)}});
    strokePath(cr, hex(0x8e2130), kLine * 0.9);

    // The body is painted after the finished tail so that it covers the inner ends of the fan and
    // their outlines.
    ebiBodyShape(cr);
    fillLinear(cr, 0, 24, 0, 60, {{0, hex(0xfff8f4)}, {1, hex(0xffe1d6)}});
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        const double x = 17 + i * 12;
        cairo_move_to(cr, x, 20);
        cairo_curve_to(cr, x - 3, 34, x - 1, 46, x - 4, 62);
        strokePath(cr, coral, 5.2, 0.92);
    }
    // A translucent strip over the top of the back, down to y 27, warms both the pale flesh and
    // the bands already drawn there.
    cairo_rectangle(cr, 0, 20, 100, 7);
    setColour(cr, hex(0xff6a4f), 0.35);
    cairo_fill(cr);
    gloss(cr, 24, 34, 2.8);
    cairo_restore(cr);
    ebiBodyShape(cr);
    strokePath(cr, deeper(coral, 0.6), kLine);
}

// ---- kappa: a round cucumber maki, cut face towards us ----
constexpr double kMakiX = 50;
constexpr double kMakiY = 35;
constexpr double kMakiR = 18.5;

void kappaShape(cairo_t* cr) {
    // Two equal discs 4 units apart make a short cylinder. The lower one adds the visible side, so
    // the shadow includes the thickness of the roll.
    ellipsePath(cr, kMakiX, kMakiY + 4, kMakiR, kMakiR);
    ellipsePath(cr, kMakiX, kMakiY, kMakiR, kMakiR);
}

void kappaPaint(cairo_t* cr) {
    const Rgb nori = hex(0x2a3a31);
    // The side of the roll, seen a little from above.
    ellipsePath(cr, kMakiX, kMakiY + 4, kMakiR, kMakiR);
    setColour(cr, hex(0x1d2922));
    cairo_fill_preserve(cr);
    strokePath(cr, hex(0x141c18), kLine);

    ellipsePath(cr, kMakiX, kMakiY, kMakiR, kMakiR);
    fillLinear(cr, 0, kMakiY - kMakiR, 0, kMakiY + kMakiR, {{0, hex(0x3f5447)}, {1, nori}});
    // The disc is still the current path after its fill. Without clearing it, cairo_arc would join
    // the highlight to it with a line and both would be stroked. The angles 3.5 to 4.6 lie on the
    // upper left, as y grows downwards.
    cairo_new_path(cr);
    cairo_arc(cr, kMakiX, kMakiY, kMakiR - 1.6, 3.5, 4.6);
    strokePath(cr, hex(0x8aa496), 1.3, 0.7);

    // The layers shrink towards the middle and are painted from the outside in: nori at 18.5, rice
    // at 14.5, cucumber skin at 7.5 and flesh at 5.8. The differences leave a nori ring 4 units
    // wide and a skin ring of 1.7.
    ellipsePath(cr, kMakiX, kMakiY, kMakiR - 4, kMakiR - 4);
    fillRadialOffset(cr, kMakiX - 4, kMakiY - 5, 1, kMakiX, kMakiY, kMakiR - 4,
                     {{0, kWhite}, {0.7, hex(0xfbf7f0)}, {1, hex(0xe8dfd3)}});
    cairo_new_path(cr);
    const double grains[][3] = {{38, 30, 40}, {44, 23.5, -10}, {58, 24.5, 20}, {63, 33, 70},
                                {60, 44, -30}, {48, 47.5, 5}, {38, 42, 60}};
    for (const auto& g : grains) {
        ellipsePath(cr, g[0], g[1], 2.2, 1.1, g[2]);
        strokePath(cr, hex(0xd8cbbb), 0.7, 0.9);
    }

    const Rgb skin = hex(0x3f8f36);
    ellipsePath(cr, kMakiX, kMakiY, 7.5, 7.5);
    setColour(cr, skin);
    cairo_fill(cr);
    ellipsePath(cr, kMakiX, kMakiY, 5.8, 5.8);
    fillRadial(cr, kMakiX - 1, kMakiY - 1, 0.5, 6, {{0, hex(0xe4f7b8)}, {0.6, hex(0xb8e27e)}, {1, hex(0x86c95a)}});
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        const double a = i * 2.094 + 0.5;
        // The step of 2.094 radians is a third of a turn, which spaces the three seeds evenly.
        // ellipsePath takes its tilt in degrees, so the angle is multiplied by 57.3, and the long
        // axis of each seed then points away from the centre.
        ellipsePath(cr, kMakiX + 2.2 * std::cos(a), kMakiY + 2.2 * std::sin(a), 1.1, 0.6, a * 57.3);
        setColour(cr, hex(0xf6ffe6), 0.95);
        cairo_fill(cr);
    }
    ellipsePath(cr, kMakiX, kMakiY, 7.5, 7.5);
    strokePath(cr, deeper(skin, 0.5), 0.9);

    ellipsePath(cr, kMakiX, kMakiY, kMakiR, kMakiR);
    strokePath(cr, hex(0x141c18), kLine);
}

// ---- tako: a purple tentacle slice with a scalloped edge and suction cups ----
void takoShape(cairo_t* cr) {
    cairo_move_to(cr, 12, 53);
    cairo_curve_to(cr, 10, 38, 28, 27, 50, 27);
    cairo_curve_to(cr, 72, 27, 90, 38, 88, 53);
    const int bumps = 5;
    const double left = 12;
    const double right = 88;
    // The arch ends at the right, so the scallops run from right to left, each 76 / 5 = 15.2 wide,
    // and the last one ends at x 12, where the path began.
    for (int i = 0; i < bumps; ++i) {
        const double x0 = right - (right - left) * i / bumps;
        const double x1 = right - (right - left) * (i + 1) / bumps;
        const double mid = (x0 + x1) / 2;
        // Scallops hang lower towards the middle. The centre one has mid 50 and sag 4.5; the outer
        // ones have mids 80.4 and 19.6, which give 4.5 - 1.8 * 30.4 / 38 = 3.06.
        const double sag = 4.5 - 1.8 * std::abs(mid - 50) / 38;
        cairo_curve_to(cr, x0 - 2, 53 + sag + 3.5, x1 + 2, 53 + sag + 3.5, x1, 53);
    }
    cairo_close_path(cr);
}

void takoPaint(cairo_t* cr) {
    const Rgb purple = hex(0xa05cc8);
    takoShape(cr);
    fillLinear(cr, 0, 27, 0, 58,
               {{0, hex(0x8c47b5)}, {0.38, purple}, {0.62, hex(0xd7b3ee)}, {1, hex(0xf1e3fa)}});
    cairo_save(cr);
    cairo_clip(cr);
    gloss(cr, 27, 32, 3.0);
    // The cups are placed by hand close to the scallop middles (19.6, 34.8, 50, 65.2 and 80.4),
    // with the centre one lowest. They do not follow the bump count in the shape, so changing that
    // means moving these too.
    const double cups[][2] = {{20, 51}, {35, 53.5}, {50, 54.3}, {65, 53.5}, {80, 51}};
    for (const auto& c : cups) {
        ellipsePath(cr, c[0], c[1], 3.6, 3.0);
        setColour(cr, hex(0xfff6ff));
        cairo_fill_preserve(cr);
        strokePath(cr, hex(0xb98ad8), 0.9);
        ellipsePath(cr, c[0], c[1] + 0.2, 1.5, 1.2);
        setColour(cr, hex(0xc99be3));
        cairo_fill(cr);
    }
    // Only the first entry names its type. The element type of the list is deduced from it, and
    // the bare pairs convert to it.
    for (const auto& c : {std::array<double, 2>{30, 40}, {46, 37.5}, {62, 38.5}, {75, 43}}) {
        ellipsePath(cr, c[0], c[1], 1.6, 1.3);
        setColour(cr, hex(0x7a3599), 0.45);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    takoShape(cr);
    strokePath(cr, deeper(purple, 0.55), kLine);
}

// ---- saba: a pointed, two-tone fillet with the mackerel's wavy stripes ----
void sabaShape(cairo_t* cr) {
    cairo_move_to(cr, 7, 53);
    cairo_curve_to(cr, 18, 30, 36, 25.5, 50, 25.5);
    cairo_curve_to(cr, 64, 25.5, 82, 30, 93, 53);
    cairo_curve_to(cr, 78, 59, 22, 59, 7, 53);
    cairo_close_path(cr);
}

void sabaPaint(cairo_t* cr) {
    const Rgb blue = hex(0x4f86c9);
    sabaShape(cr);
    fillLinear(cr, 0, 38, 0, 58, {{0, hex(0xf4f8fc)}, {0.5, hex(0xd7e3ef)}, {1, hex(0xb9cde0)}});
    cairo_save(cr);
    cairo_clip(cr);
    cairo_move_to(cr, 0, 20);
    cairo_line_to(cr, 100, 20);
    cairo_line_to(cr, 100, 46);
    // The lower edge of the blue back zigzags from right to left, with y switching between 46 and
    // 43.5 every 10 units. The pale belly filled first shows below it.
    for (int i = 0; i <= 10; ++i) {
        const double x = 100 - i * 10;
        cairo_line_to(cr, x, i % 2 ? 43.5 : 46);
    }
    cairo_close_path(cr);
    fillLinear(cr, 0, 25, 0, 46, {{0, hex(0x3a6fb3)}, {0.6, blue}, {1, hex(0x86b5e6)}});
    cairo_new_path(cr);
    for (int i = 0; i < 7; ++i) {
        const double x = 16 + i * 11.5;
        cairo_move_to(cr, x, 26);
        cairo_curve_to(cr, x + 4, 30, x - 3, 34, x + 1.5, 38.5);
        strokePath(cr, hex(0x1f3f72), 1.8, 0.85);
    }
    cairo_move_to(cr, 20, 50);
    cairo_curve_to(cr, 36, 53, 64, 53, 80, 50);
    strokePath(cr, kWhite, 1.6, 0.8);
    gloss(cr, 30, 31, 2.8);
    cairo_restore(cr);
    sabaShape(cr);
    strokePath(cr, deeper(blue, 0.6), kLine);
}

// ---- otoro: a plump rosy pillow with fine marbling and gold leaf ----
void otoroShape(cairo_t* cr) {
    cairo_move_to(cr, 16, 55);
    cairo_curve_to(cr, 7.5, 48, 11.5, 27, 32, 24.5);
    cairo_curve_to(cr, 44, 23, 56, 23, 68, 24.5);
    cairo_curve_to(cr, 88.5, 27, 92.5, 48, 84, 55);
    cairo_curve_to(cr, 70, 62, 30, 62, 16, 55);
    cairo_close_path(cr);
}

void otoroPaint(cairo_t* cr) {
    const Rgb rose = hex(0xff8fa3);
    otoroShape(cr);
    fillLinear(cr, 0, 23, 0, 61, {{0, hex(0xffc3cd)}, {0.5, rose}, {1, hex(0xf06a86)}});
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 4; ++i) {
        const double y = 32 + i * 6.5;
        cairo_move_to(cr, 12, y + 6);
        cairo_curve_to(cr, 28, y - 4, 40, y + 3, 52, y - 1);
        cairo_curve_to(cr, 64, y - 5, 74, y + 2, 90, y + 5);
        // The marbling gets finer on the way down: the widths are 1.3, 1.15, 1.0 and 0.85.
        strokePath(cr, hex(0xfff2f5), 1.3 - i * 0.15, 0.85);
    }
    gloss(cr, 28, 30, 3.2);
    cairo_restore(cr);
    otoroShape(cr);
    strokePath(cr, deeper(rose, 0.6), kLine);
    // The gold leaf goes on after the clip is lifted and the outline is drawn, so nothing here
    // trims it and it lies on top of both.
    drawGoldLeaf(cr, 64, 30, 5.2, 0.3);
    drawGoldLeaf(cr, 71, 35.5, 2.4, -0.5);
}

// The keys have to match the kinds table exactly. The last value is the crown height; for kappa it
// comes from the roll's constants, 35 - 18.5 + 5.5 = 22, which is below the top of the disc at
// 16.5, so the crown overlaps the roll and moves with it.
const std::array<Topping, 8> kToppings = {{
    {"tamago", tamagoShape, tamagoPaint, 27},
    {"maguro", maguroShape, maguroPaint, 26.5},
    {"salmon", salmonShape, salmonPaint, 27},
    {"ebi", ebiShape, ebiPaint, 27},
    {"kappa", kappaShape, kappaPaint, kMakiY - kMakiR + 5.5},
    {"tako", takoShape, takoPaint, 27.5},
    {"saba", sabaShape, sabaPaint, 26},
    {"otoro", otoroShape, otoroPaint, 24.5},
}};

}  // namespace

// A plain scan with an exact, case-sensitive comparison. The returned reference points into the
// constant table, so callers may keep it for the whole run and must not free it.
const Topping& toppingFor(std::string_view key) {
    for (const Topping& topping : kToppings) {
        if (topping.key == key) return topping;
    }
    throw std::runtime_error("no topping is drawn for kind key \"" + std::string(key) + "\"");
}

}  // namespace artgen
