// Pet pictures in the logical units of the pet canvas (pet_figure.h). Face variants carry a
// rice-coloured patch, so they hide the feature they replace when drawn over it.
#include "tools/artgen/pet_art.h"

#include <array>
#include <cmath>

#include "tools/artgen/font_faces.h"
#include "tools/artgen/lettering.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/pet_figure.h"

namespace artgen {

namespace {

using namespace pet;


// Draws the pet in layers that share a 400 by 400 canvas and pairs each drawing with its picture
// path in petPictures. Small helpers for grains, eyes, mouths, hearts and stars build a path, fill
// it and stroke it; riceBody does the same for a whole body whose outline comes in as a callback.
// The fill helpers keep the current path while strokePath drops it, so the order of fill, clip,
// new path and stroke matters throughout. Positions come from pet_figure.h, which lets separately
// saved parts line up. drawGrownPet stacks the everyday parts from back to front in one context.
void riceGrain(cairo_t* cr, double x, double y, double angle, double size) {
    ellipsePath(cr, x, y, 8 * size, 4 * size, angle);
    setColour(cr, kWhite, 0.95);
    cairo_fill_preserve(cr);
    strokePath(cr, hex(0xd9c7b5), 1.8, 0.8);
}

// Shading, grains and gloss of a rice body whose outline is the current path's shape.
void riceBody(cairo_t* cr, const PathFn& outline, double top, double bottom, double left, double right) {
    // The four bounds must match the extent of the outline callback, because shading, grains and
    // gloss are placed as fractions of this box and not measured from the path.
    const double w = right - left, h = bottom - top;
    outline(cr);
    fillRadialOffset(cr, left + w * 0.36, top + h * 0.28, 4, left + w * 0.45, top + h * 0.42, w * 0.62,
                     {{0, kWhite}, {0.55, kRice}, {1, hex(0xeadccc)}});
    // The fill above kept the outline as the current path, so it becomes the clip here. Shade,
    // grains and gloss may then overrun the body without spilling outside it.
    cairo_save(cr);
    cairo_clip(cr);
    // The shade band starts at 62 percent of the height and runs far below the body; the clip
    // trims it. Its gradient begins at alpha 0 slightly lower, so no edge shows where the band
    // starts.
    cairo_rectangle(cr, left - 10, top + h * 0.62, w + 20, h);
    fillLinear(cr, 0, top + h * 0.66, 0, bottom + 2, {{0, hex(0xd8c2ae), 0}, {1, hex(0xd8c2ae), 0.5}});
    cairo_new_path(cr);
    // Grains gather near the rim, where the rice ball's surface turns away.
    constexpr int kGrains = 22;
    // The angle sweeps from about 162 to 378 degrees, and since y subtracts the sine, that is down
    // the left side, along the bottom and up the right. The sines of i jitter angle, depth and
    // turn without a random source, so each run draws the same grains.
    for (int i = 0; i < kGrains; ++i) {
        const double t = (i + 0.5) / kGrains;
        const double a = kPi * (0.9 + 1.2 * t) + 0.35 * std::sin(i * 2.7);
        const double inset = 0.86 - 0.06 * std::sin(i * 1.9);
        const double x = left + w / 2 + std::cos(a) * w / 2 * inset;
        const double y = top + h * 0.55 - std::sin(a) * h * 0.5 * inset;
        if (y < top + h * 0.3) continue;
        // Multiplying by 57 turns radians into roughly the degrees ellipsePath takes. The size
        // follows the body: the 260 wide grown body gets grains of size 1, the 168 wide baby about
        // 0.65.
        riceGrain(cr, x, y, a * 57 + 30 * std::sin(i * 3.1), w / 260);
    }
    softSpot(cr, left + w * 0.26, top + h * 0.42, w * 0.06, h * 0.15, kWhite, 0.95);
    softSpot(cr, left + w * 0.42, top + h * 0.12, w * 0.1, h * 0.04, kWhite, 0.8);
    // The clip has to go before the outline is stroked, or the outer half of the line would be cut
    // away. The path is built again because cairo_clip consumed the first one.
    cairo_restore(cr);
    outline(cr);
    strokePath(cr, kInk, kOutline);
}

// A dark ellipse with two white glints, a large one up and to the left and a small one down and to
// the right. Both glints use rx for each radius, so they stay round when the eye is taller than
// wide.
void eye(cairo_t* cr, double x, double y, double rx, double ry) {
    ellipsePath(cr, x, y, rx, ry);
    fillLinear(cr, 0, y - ry, 0, y + ry, {{0, hex(0x4a3030)}, {1, kEyeInk}});
    // The gradient fill keeps the eye's ellipse, which must be gone before the white fill of the
    // first glint.
    cairo_new_path(cr);
    ellipsePath(cr, x - rx * 0.32, y - ry * 0.38, rx * 0.44, rx * 0.44);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, x + rx * 0.3, y + ry * 0.4, rx * 0.2, rx * 0.2);
    setColour(cr, kWhite, 0.85);
    cairo_fill(cr);
}

// The ω mouth, `half` wide on each side of its middle.
void omegaMouth(cairo_t* cr, double cx, double cy, double half, double width) {
    // The curve is laid out with corners 4.2 units from the middle and scaled to fit. For half =
    // 13, k is about 3.1, so the corners sit 13 to each side and 1.9 above cy, and the two lobes
    // hang about 5.8 below it.
    const double k = half / 4.2;
    cairo_move_to(cr, cx - 4.2 * k, cy - 0.6 * k);
    cairo_curve_to(cr, cx - 3.6 * k, cy + 2.6 * k, cx - 0.4 * k, cy + 2.6 * k, cx, cy);
    cairo_curve_to(cr, cx + 0.4 * k, cy + 2.6 * k, cx + 3.6 * k, cy + 2.6 * k, cx + 4.2 * k, cy - 0.6 * k);
    strokePath(cr, kMouthInk, width);
}

// Both cheeks are soft spots without an outline, so a second call over the first deepens the
// blush; the angry face relies on that.
void cheeks(cairo_t* cr, Point left, Point right, double rx, double ry, const Rgb& colour, double alpha) {
    softSpot(cr, left.x, left.y, rx, ry, colour, alpha);
    softSpot(cr, right.x, right.y, rx, ry, colour, alpha);
}

// ---- level 1: a baby rice grain with ear buds, complete with its face ----
void babyPath(cairo_t* cr) {
    // The outline runs from the feet up the left side, over the top and down the right. The
    // control points beside each side point share its x, and those beside the top share its y, so
    // the curves meet without a corner. Top 206 and half width 84 are repeated in drawBabyBody's
    // call to riceBody and must change together.
    const double cx = kGround.x, bottom = kGround.y, top = 206, half = 84;
    cairo_move_to(cr, cx, bottom);
    cairo_curve_to(cr, cx - 56, bottom, cx - half, bottom - 22, cx - half, bottom - 64);
    cairo_curve_to(cr, cx - half, bottom - 118, cx - 48, top, cx, top);
    cairo_curve_to(cr, cx + 48, top, cx + half, bottom - 118, cx + half, bottom - 64);
    cairo_curve_to(cr, cx + half, bottom - 22, cx + 56, bottom, cx, bottom);
    cairo_close_path(cr);
}

// The ears come first so that the body hides their roots: they reach down to about y 224 while the
// body starts at 206. The face is painted into this picture because level 1 uses no separate eye
// or mouth parts.
void drawBabyBody(cairo_t* cr, double, double) {
    for (int side : {-1, 1}) {
        const double x = kGround.x + side * 30, y = 214;
        ellipsePath(cr, x + side * 6, y - 20, 15, 30, side * 22);
        // The gradient keeps the ear's ellipse for the outline stroke on the next line; the pink
        // inner ear has no stroke and so needs an explicit new path.
        fillLinear(cr, 0, y - 52, 0, y + 8, {{0, kWhite}, {1, hex(0xf1e7dc)}});
        strokePath(cr, kInk, kOutline * 0.9);
        ellipsePath(cr, x + side * 6, y - 16, 6.5, 19, side * 22);
        fillLinear(cr, 0, y - 38, 0, y + 2, {{0, hex(0xffd0d8)}, {1, hex(0xffa9bb)}});
        cairo_new_path(cr);
    }
    riceBody(cr, babyPath, 206, kGround.y, kGround.x - 84, kGround.x + 84);
    // A little cowlick of rice on top.
    cairo_move_to(cr, kGround.x - 2, 208);
    // This starts at y 208, just inside the body's top edge, and is drawn after the body so that
    // it looks rooted there.
    cairo_curve_to(cr, kGround.x - 6, 190, kGround.x + 12, 182, kGround.x + 14, 194);
    strokePath(cr, kInk, 4.5);
    cheeks(cr, {kGround.x - 50, 318}, {kGround.x + 50, 318}, 17, 9.5, kBlush, 0.6);
    eye(cr, kGround.x - 28, 300, 8.5, 10.5);
    eye(cr, kGround.x + 28, 300, 8.5, 10.5);
    omegaMouth(cr, kGround.x, 316, 9.5, 3.4);
}

// ---- level 2 on: the grown rice ball; ears, eyes and mouth are separate slots ----
void drawGrownBody(cairo_t* cr, double, double) {
    // These bounds are the constants grownBodyPath builds its outline from. The cheeks belong to
    // the body picture, so they stay visible under whichever eye or mouth part is layered on it.
    riceBody(cr, grownBodyPath, kHeadTopY, kGround.y, kBodyLeft, kBodyRight);
    cheeks(cr, kLeftCheek, kRightCheek, 23, 13, kBlush, 0.6);
}

// Side is -1 for left and +1 for right, and mirrors both the tilt and the highlight. The outer ear
// comes from earPath in canvas units, while the inner ear is drawn in a frame moved to the pivot.
void drawEar(cairo_t* cr, int side) {
    const Point pivot = side < 0 ? kLeftEarPivot : kRightEarPivot;
    earPath(cr, side);
    fillLinear(cr, 0, pivot.y - 130, 0, pivot.y, {{0, kWhite}, {1, hex(0xf1e7dc)}});
    strokePath(cr, kInk, kOutline);
    cairo_save(cr);
    cairo_translate(cr, pivot.x, pivot.y);
    // The 12 degrees must equal the tilt in earPath, or the pink inner ear would lean differently
    // from its outline. In this frame the ear points straight up: the inner ellipse spans -102 to
    // -14, inside an outer ear that spans -126 to 6.
    cairo_rotate(cr, side * 12 * kPi / 180);
    ellipsePath(cr, 0, -58, 12.5, 44);
    fillLinear(cr, 0, -102, 0, -14, {{0, hex(0xffd0d8)}, {1, hex(0xffa9bb)}});
    cairo_new_path(cr);
    // The negated side puts the gloss on the edge nearer the middle of the head for both ears.
    softSpot(cr, -side * 9, -84, 5, 16, kWhite, 0.7);
    cairo_restore(cr);
}

void drawEyes(cairo_t* cr, double, double) {
    eye(cr, kLeftEye.x, kLeftEye.y, kEyeRx, kEyeRy);
    eye(cr, kRightEye.x, kRightEye.y, kEyeRx, kEyeRy);
}

// Half width 13 and line width 4.3 set how much the angry and eating faces have to cover with
// their rice patches.
void drawMouth(cairo_t* cr, double, double) { omegaMouth(cr, kMouth.x, kMouth.y, 13, 4.3); }

// A cotton tail peeking out on the right, its root at the tail pivot.
void drawTail(cairo_t* cr, double, double) {
    // Each row is the centre x, centre y and radius of one puff. They overlap, and the leftmost
    // ones reach behind the body, which is drawn after the tail.
    const double puffs[][3] = {{340, 300, 22}, {352, 288, 14}, {356, 308, 13}, {338, 282, 13}, {330, 318, 12}};
    for (const auto& p : puffs) {
        ellipsePath(cr, p[0], p[1], p[2], p[2]);
        // Outlines for the whole group go down first at double width. The fills in the second loop
        // then cover the inner halves and the lines between puffs, leaving one silhouette with a
        // rim of kOutline units.
        strokePath(cr, kInk, kOutline * 2);
    }
    for (const auto& p : puffs) {
        ellipsePath(cr, p[0], p[1], p[2], p[2]);
        // The gradient has the same canvas coordinates for each puff, so the group is shaded as
        // one ball instead of five separate ones.
        fillRadialOffset(cr, 336, 286, 2, 342, 300, 34, {{0, kWhite}, {0.6, kRice}, {1, hex(0xeadccc)}});
        cairo_new_path(cr);
    }
    softSpot(cr, 336, 290, 8, 5, kWhite, 0.9);
}

// The grown-up onigiri: a sheet of nori on the belly, from level 5.
void drawNori(cairo_t* cr, double, double) {
    // The sheet reaches down to y 390, past the feet at 360, so the body clip below gives it a
    // lower edge that follows the belly. It is a callback because the fill and the rim each need a
    // fresh path.
    auto sheet = [](cairo_t* c) { roundedRectPath(c, 146, 320, 108, 70, 16); };
    cairo_save(cr);
    grownBodyPath(cr);
    cairo_clip(cr);
    sheet(cr);
    fillLinear(cr, 0, 320, 0, 364, {{0, hex(0x3b5045)}, {0.5, hex(0x293a31)}, {1, hex(0x1b2721)}});
    cairo_new_path(cr);
    // The three slanted fibres form one path and are stroked together after the loop.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 158 + i * 30, 332);
        cairo_line_to(cr, 152 + i * 30, 356);
    }
    strokePath(cr, hex(0x4f6a5c), 2.2, 0.6);
    cairo_move_to(cr, 160, 327);
    cairo_line_to(cr, 240, 327);
    strokePath(cr, hex(0x9ab8a6), 2.4, 0.6);
    sheet(cr);
    strokePath(cr, hex(0x18211c), 3);
    cairo_restore(cr);
    // The nori has covered the inner half of the body's outline, so that stretch is stroked again.
    // The rectangle limits the stroke to the area around the sheet, with 6 units to spare on each
    // side, and needs the body clip removed first.
    cairo_save(cr);
    cairo_rectangle(cr, 140, 300, 120, 100);
    cairo_clip(cr);
    grownBodyPath(cr);
    strokePath(cr, kInk, kOutline);
    cairo_restore(cr);
}

void drawHappyEyes(cairo_t* cr, double, double) {
    for (const Point& e : {kLeftEye, kRightEye}) {
        // The patch is opaque out to 72 percent of its radii. With radii of 20 by 23 that is about
        // 14.4 by 16.6, enough to hide the 12 by 15 eye before the fade begins.
        ricePatch(cr, e.x, e.y, kEyeRx + 8, kEyeRy + 8);
        cairo_new_path(cr);
        // With y pointing down, angles from 1.15 to 1.85 pi pass over the top of the circle, which
        // gives an upward arch whose peak is 6 units above the eye's centre.
        cairo_arc(cr, e.x, e.y + 5, 11, kPi * 1.15, kPi * 1.85);
        strokePath(cr, kEyeInk, 5);
    }
}

void drawSleepyEyes(cairo_t* cr, double, double) {
    for (const Point& e : {kLeftEye, kRightEye}) {
        ricePatch(cr, e.x, e.y, kEyeRx + 8, kEyeRy + 8);
        cairo_save(cr);
        // The clip starts just below the eye's centre, so a slice of about 10 units is left of the
        // lowered eye. The large upper glint falls outside it and the small lower one stays
        // visible.
        cairo_rectangle(cr, e.x - 20, e.y + 1, 40, 20);
        cairo_clip(cr);
        eye(cr, e.x, e.y - 1, kEyeRx, kEyeRy * 0.8);
        cairo_restore(cr);
        // The lid is drawn after the clip is lifted because its stroke extends above the clip's
        // top edge.
        cairo_move_to(cr, e.x - 13, e.y);
        cairo_curve_to(cr, e.x - 6, e.y + 3, e.x + 6, e.y + 3, e.x + 13, e.y);
        strokePath(cr, kEyeInk, 4.5);
    }
}

// The popping-vein mark: four bent strokes round a middle, by the right ear.
void drawAngerMark(cairo_t* cr, double, double) {
    const double cx = 306, cy = 204;
    // Layers are the outer loop so that one colour is finished for the four strokes before the
    // next begins; otherwise a later white border could paint over a neighbour's red. Widths 16
    // and 10 leave 3 units of white on each side of the red.
    for (int layer = 0; layer < 3; ++layer) {
        for (int q = 0; q < 4; ++q) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, q * kPi / 2 + kPi / 4);
            cairo_move_to(cr, 7, 24);
            cairo_curve_to(cr, 9, 12, 12, 9, 24, 7);
            // Restoring the transform does not discard the path: cairo stores its points already
            // transformed, so the turned curve is still there for strokePath.
            cairo_restore(cr);
            const double widths[] = {16, 10, 3};
            const Rgb colours[] = {kWhite, hex(0xf0374f), hex(0xff9aa8)};
            strokePath(cr, colours[layer], widths[layer]);
        }
    }
}

// An overlay on the everyday face: it adds red to the existing cheeks, puts brows above the
// unchanged eyes and replaces the mouth.
void drawAngryFace(cairo_t* cr, double, double) {
    cheeks(cr, kLeftCheek, kRightCheek, 24, 14, hex(0xff5a5a), 0.45);
    for (int side : {-1, 1}) {
        const Point e = side < 0 ? kLeftEye : kRightEye;
        // The outer end is 30 above the eye and the inner end 19 above, so both brows slope down
        // towards the nose.
        cairo_move_to(cr, e.x + side * 16, e.y - 30);
        cairo_line_to(cr, e.x - side * 12, e.y - 19);
        strokePath(cr, kEyeInk, 6.5);
    }
    // The opaque part of this patch reaches about 17.3 units to each side, past the old mouth's 13
    // plus half of its 4.3 line.
    ricePatch(cr, kMouth.x, kMouth.y + 3, 24, 15);
    cairo_move_to(cr, kMouth.x - 12, kMouth.y + 7);
    cairo_curve_to(cr, kMouth.x - 6, kMouth.y - 2, kMouth.x + 6, kMouth.y - 2, kMouth.x + 12, kMouth.y + 7);
    strokePath(cr, kMouthInk, 4.5);
}

// An eighth note with a white border so it reads on any background.
void musicNote(cairo_t* cr, double x, double y, double size, double angle, const Rgb& colour) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle * kPi / 180);
    // The line widths below are scaled together with the shape, so border and stem keep their
    // proportions: at size 1.5 the white line of 10 becomes 15 units wide.
    cairo_scale(cr, size, size);
    auto shape = [](cairo_t* c) {
        ellipsePath(c, -6, 14, 8, 6, -20);
        cairo_move_to(c, 1, 13);
        cairo_line_to(c, 1, -16);
        cairo_curve_to(c, 6, -10, 14, -8, 13, 2);
    };
    // The white layer goes under the coloured one. Line widths of 10 and 4 leave a 3 unit border
    // on each side of the stem and flag, before scaling.
    for (int layer = 0; layer < 2; ++layer) {
        shape(cr);
        const Rgb ink = layer == 0 ? kWhite : colour;
        cairo_set_line_width(cr, layer == 0 ? 10 : 4);
        setColour(cr, ink);
        cairo_stroke_preserve(cr);
        // The stroked shape is replaced by the head alone, since cairo closes open paths when
        // filling and would also fill the area between stem and flag.
        cairo_new_path(cr);
        ellipsePath(cr, -6, 14, 8, 6, -20);
        setColour(cr, ink);
        if (layer == 0) {
            cairo_set_line_width(cr, 6);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    softSpot(cr, -8, 12, 3, 2, kWhite, 0.8);
    cairo_restore(cr);
}

void drawNotes(cairo_t* cr, double, double) {
    musicNote(cr, 80, 196, 1.5, -14, hex(0x8f7ae8));
    musicNote(cr, 342, 148, 1.2, 12, hex(0x6fa8f0));
}

void heartPath(cairo_t* cr, double cx, double cy, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle * kPi / 180);
    // The heart is drawn 20 units to each side, so size is its half width. Size 26 gives a heart
    // 52 wide before turning, with its tip 23.4 from the centre.
    cairo_scale(cr, size / 20, size / 20);
    cairo_move_to(cr, 0, 18);
    cairo_curve_to(cr, -6, 12, -20, 4, -20, -6);
    cairo_curve_to(cr, -20, -14, -12, -18, -6, -16);
    cairo_curve_to(cr, -3, -15, -1, -13, 0, -10);
    cairo_curve_to(cr, 1, -13, 3, -15, 6, -16);
    cairo_curve_to(cr, 12, -18, 20, -14, 20, -6);
    cairo_curve_to(cr, 20, 4, 6, 12, 0, 18);
    cairo_close_path(cr);
    // Undoing the scale here, before the caller strokes, keeps outline widths the same for hearts
    // of different sizes.
    cairo_restore(cr);
}

void glossyHeart(cairo_t* cr, double cx, double cy, double size, double angle) {
    heartPath(cr, cx, cy, size, angle);
    // A wide white line laid first becomes the border: 3.5 units lie outside the shape and the
    // pink outline later covers 1 of them. The path is built again because strokePath drops it.
    strokePath(cr, kWhite, 7);
    heartPath(cr, cx, cy, size, angle);
    fillLinear(cr, 0, cy - size, 0, cy + size, {{0, hex(0xffb3c8)}, {1, hex(0xf0507e)}});
    strokePath(cr, hex(0xd23a66), 2);
    softSpot(cr, cx - size * 0.4, cy - size * 0.35, size * 0.22, size * 0.14, kWhite, 0.9);
}

void twinkle(cairo_t* cr, double x, double y, double r) {
    // An inner radius of 27 percent pulls the sides in sharply, so the four points read as a
    // sparkle.
    starPath(cr, x, y, r, r * 0.27, 4);
    fillRadial(cr, x, y, 0, r, {{0, kWhite}, {0.5, hex(0xfff4b8)}, {1, hex(0xffc83a)}});
    strokePath(cr, hex(0xe0a020), 1.2);
}

void drawHearts(cairo_t* cr, double, double) {
    glossyHeart(cr, 350, 212, 26, 14);
    glossyHeart(cr, 72, 124, 24, -14);
    glossyHeart(cr, 326, 100, 16, 10);
    twinkle(cr, 48, 226, 12);
    twinkle(cr, 110, 82, 10);
    twinkle(cr, 372, 156, 9);
}

void drawEatingMouth(cairo_t* cr, double, double) {
    // This picture is layered over the everyday mouth, so the patch has to hide that first.
    ricePatch(cr, kMouth.x, kMouth.y + 3, 24, 17);
    auto mouth = [](cairo_t* c) {
        cairo_move_to(c, kMouth.x - 14, kMouth.y - 3);
        cairo_curve_to(c, kMouth.x - 14, kMouth.y + 20, kMouth.x + 14, kMouth.y + 20, kMouth.x + 14, kMouth.y - 3);
        cairo_curve_to(c, kMouth.x + 8, kMouth.y + 1, kMouth.x - 8, kMouth.y + 1, kMouth.x - 14, kMouth.y - 3);
        cairo_close_path(c);
    };
    mouth(cr);
    fillLinear(cr, 0, kMouth.y - 3, 0, kMouth.y + 16, {{0, hex(0x7a2e36)}, {1, hex(0xa8444e)}});
    cairo_save(cr);
    // The gradient fill kept the mouth's path, and clipping to it cuts the tongue, which reaches
    // 22 units below the mouth's middle while the opening ends at about 14. The outline needs a
    // new path and an unclipped context.
    cairo_clip(cr);
    ellipsePath(cr, kMouth.x, kMouth.y + 15, 10, 7);
    setColour(cr, hex(0xff8f9e));
    cairo_fill(cr);
    cairo_restore(cr);
    mouth(cr);
    strokePath(cr, kMouthInk, 3.6);
    riceGrain(cr, kMouth.x + 22, kMouth.y + 6, 30, 0.8);
}

// ---- level-up burst: rays, a ring and stars, clear in the middle so the pet shows ----
void drawLevelUp(cairo_t* cr, double, double) {
    const double cx = kLevelUpCentre.x, cy = kLevelUpCentre.y;
    constexpr int kRays = 16;
    for (int i = 0; i < kRays; ++i) {
        // The 16 rays go into one path and share one fill. Each is a triangle with its point 70
        // from the centre; odd ones are narrower and end at 160 instead of 184.
        const double a = i * 2 * kPi / kRays;
        const double spread = i % 2 ? 0.07 : 0.11;
        const double reach = i % 2 ? 160 : 184;
        cairo_move_to(cr, cx + 70 * std::cos(a), cy + 70 * std::sin(a));
        cairo_line_to(cr, cx + reach * std::cos(a - spread), cy + reach * std::sin(a - spread));
        cairo_line_to(cr, cx + reach * std::cos(a + spread), cy + reach * std::sin(a + spread));
        cairo_close_path(cr);
    }
    // Alpha is 0 at both radii and peaks at offset 0.3, which is 70 + 0.3 * 114, or about 104 from
    // the centre. The rays thus fade in and out instead of ending in hard edges.
    fillRadial(cr, cx, cy, 70, 184, {{0, hex(0xfff6c0), 0}, {0.3, hex(0xfff0a0), 0.65}, {1, hex(0xffd86a), 0}});
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 178, 0, 2 * kPi);
    // The arc covers a full disc, but the gradient starts transparent at radius 142, so just a
    // ring with its brightest line at 160 shows.
    fillRadial(cr, cx, cy, 142, 178, {{0, kWhite, 0}, {0.5, kWhite, 0.85}, {1, kWhite, 0}});
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        // The eighth-turn offset puts the stars on the short odd rays; big ones at radius 158
        // alternate with small ones at 142.
        const double a = i * kPi / 4 + kPi / 8;
        const double r = i % 2 ? 142 : 158;
        twinkle(cr, cx + r * std::cos(a), cy + r * std::sin(a), i % 2 ? 13 : 20);
    }
    const std::array<Rgb, 4> confetti = {hex(0xff8fa6), hex(0x8fd0ff), hex(0xffd45a), hex(0xa8e08a)};
    for (int i = 0; i < 12; ++i) {
        const double a = i * 2 * kPi / 12 + 0.2;
        const double r = 126 + 18 * std::sin(i * 1.7);
        ellipsePath(cr, cx + r * std::cos(a), cy + r * std::sin(a), 5, 3, i * 37.0);
        setColour(cr, confetti[static_cast<size_t>(i) % confetti.size()]);
        cairo_fill(cr);
    }
}

void drawLevelUpText(cairo_t* cr, double w, double h) {
    LetterStyle style;
    style.fontSize = 80;
    style.tracking = -2;
    style.bounce = 5;
    style.tiltDegrees = 4;
    style.outline = 11;
    style.border = 14;
    style.depth = 6;
    style.outlineColour = hex(0xc44866);
    style.depthColour = hex(0x8a2a46);
    style.borderColour = hex(0xfffaf2);
    style.borderDepthColour = hex(0xf2bfcb);
    style.gloss = 0.55;
    style.fills = {{hex(0xfff6b8), hex(0xf5bf2e)}, {hex(0xffd6e0), hex(0xff7d9e)}};
    const Lettering text(cr, boldCjkFace(CjkFace::Japanese), "LEVEL UP!", style);
    // The text is measured at its own size first and then scaled evenly to the picture. At 320 by
    // 96 with margins of 6 the room is 308 by 84, and the smaller ratio wins so that neither side
    // overflows.
    const Box box = text.bounds(cr);
    const double margin = 6;
    const double scale = std::min((w - 2 * margin) / box.width, (h - 2 * margin) / box.height);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, scale, scale);
    // This innermost shift brings the middle of the measured box to the origin, so the scaling
    // keeps it centred whatever offset the box has.
    cairo_translate(cr, -(box.x + box.width / 2), -(box.y + box.height / 2));
    text.draw(cr, {3, 10, hex(0x8a4a5a), 0.3});
    cairo_restore(cr);
}

// The radii stop 4 units short of the picture's edges, so the fade ends inside it: 116 by 20 for
// the 240 by 48 picture.
void drawShadow(cairo_t* cr, double w, double h) { softSpot(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 4, kInk, 0.32); }

// Gives a picture the full pet canvas even when it shows one small part, so a renderer can put the
// layers in the same rectangle and needs no offset for each part.
Picture onCanvas(const char* path, LogicalDraw draw) { return logicalPicture(path, kCanvas, kCanvas, std::move(draw)); }

}  // namespace

// The tail and ears go under the body, which hides their roots, and the face goes on last. The
// size arguments just satisfy the shared draw signature; these functions ignore them.
void drawGrownPet(cairo_t* cr) {
    drawTail(cr, kCanvas, kCanvas);
    drawEar(cr, -1);
    drawEar(cr, 1);
    drawGrownBody(cr, kCanvas, kCanvas);
    drawEyes(cr, kCanvas, kCanvas);
    drawMouth(cr, kCanvas, kCanvas);
}

// The paths are also spelled out where the previews layer the pet, so a renamed picture must be
// renamed there too. The ears use lambdas because drawEar takes a side instead of a size, and the
// last two pictures have their own logical sizes.
PictureList petPictures() {
    return {
        onCanvas("pet/body_1.png", drawBabyBody),
        onCanvas("pet/body_2.png", drawGrownBody),
        onCanvas("pet/part_00_ear_left.png", [](cairo_t* cr, double, double) { drawEar(cr, -1); }),
        onCanvas("pet/part_01_eyes.png", drawEyes),
        onCanvas("pet/part_03_ear_right.png", [](cairo_t* cr, double, double) { drawEar(cr, 1); }),
        onCanvas("pet/part_04_mouth.png", drawMouth),
        onCanvas("pet/part_05_tail.png", drawTail),
        onCanvas("pet/part_06_nori.png", drawNori),
        onCanvas("pet/part_07_eyes_happy.png", drawHappyEyes),
        onCanvas("pet/part_08_eyes_sleepy.png", drawSleepyEyes),
        onCanvas("pet/part_09_anger_mark.png", drawAngerMark),
        onCanvas("pet/part_10_angry_face.png", drawAngryFace),
        onCanvas("pet/part_11_notes.png", drawNotes),
        onCanvas("pet/part_12_hearts.png", drawHearts),
        onCanvas("pet/mouth_eat.png", drawEatingMouth),
        onCanvas("pet/levelup.png", drawLevelUp),
        logicalPicture("pet/levelup_text.png", 320, 96, drawLevelUpText),
        logicalPicture("pet/shadow.png", 240, 48, drawShadow),
    };
}

}  // namespace artgen
