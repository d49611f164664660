// Pet room interface drawings in logical units. Pictures the game tints (the speech
// bubble's rim and tail) stay white and grey; the rest carry their own colours.
#include "tools/artgen/pet_ui_art.h"

#include <array>
#include <cmath>

#include "tools/artgen/grain_art.h"
#include "tools/artgen/paint.h"

namespace artgen {

namespace {

// Paints the pet room's interface pictures with cairo, one function per picture, each taking a
// context and a size in logical units. petInterfacePictures pairs most of these functions with a
// path and a size, and logicalPicture turns each pair into a picture that is drawn later on a
// scaled canvas; the two speech bubble frames come from petSlicedFrames. The functions share only
// colours and helpers, such as pinkRoundButton and glyphStroke for the round buttons. Inside a
// function paint goes from back to front, and cairo's current path, dash and fill rule carry over
// between steps, so they are cleared or reset along the way.
const Rgb kCaramel = hex(0xe89a68);
const Rgb kCaramelInk = hex(0xb8643a);
const Rgb kCream = hex(0xfffbf3);
const Rgb kPinkInk = hex(0xc44866);

// A cream sheet in a caramel rim, the room's panel look.
void creamPanel(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The shadow goes down first, four units lower than the panel, so that only its lower part and
    // soft edge show. Callers leave empty canvas below the panel for it.
    softShadow(cr, roundedRect(x, y + 4, w, h, radius), 0, 0, 10, hex(0x9a5a3a), 0.35);
    roundedRectPath(cr, x, y, w, h, radius);
    fillLinear(cr, 0, y, 0, y + h, {{0, hex(0xf8c9a0)}, {1, kCaramel}});
    strokePath(cr, kCaramelInk, 2);
    const double rim = 7;
    roundedRectPath(cr, x + rim, y + rim, w - 2 * rim, h - 2 * rim, radius - rim);
    fillLinear(cr, 0, y + rim, 0, y + h - rim, {{0, kCream}, {1, hex(0xfff0dc)}});
    // fillLinear leaves the outline in place for a stroke to follow. No stroke follows here, so
    // the path is dropped before the next shape is added to it.
    cairo_new_path(cr);
    insetShadow(cr, x + rim, y + rim, w - 2 * rim, h - 2 * rim, radius - rim, 2.5, 6, kCaramelInk, 0.3);
    roundedRectPath(cr, x + rim + 5, y + rim + 5, w - 2 * rim - 10, h - 2 * rim - 10, radius - rim - 5);
    setDash(cr, 6, 6);
    strokePath(cr, hex(0xf2b98e), 1.6, 0.9);
    // The dash setting stays on the context, so it is reset here; otherwise the highlight below
    // would be dashed too.
    setDash(cr, 0, 0);
    // The highlight stays between the two corner arcs and inside the seven-unit rim, so it needs
    // no curve of its own.
    cairo_move_to(cr, x + radius, y + 2.5);
    cairo_line_to(cr, x + w - radius, y + 2.5);
    strokePath(cr, kWhite, 2, 0.55);
}

// A glossy pink round button face with a white rim; the glyph goes on top.
void pinkRoundButton(cairo_t* cr, double cx, double cy, double r) {
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 5, r, r); }, 0, 0, 8, hex(0x9a4a5a), 0.45);
    // A darker disc 3.5 units lower peeks out under the white one and reads as the button's
    // thickness. The lowest solid point is therefore cy + r + 3.5, which is 89.5 on a 96-unit
    // button with r = 40.
    ellipsePath(cr, cx, cy + 3.5, r, r);
    setColour(cr, hex(0xd9617c));
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r, r);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 3.5, r - 3.5);
    fillLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0xffb3c2)}, {0.55, hex(0xff8fa6)}, {1, hex(0xf06f8c)}});
    cairo_new_path(cr);
    // The gloss oval reaches from cy - 0.83r to cy - 0.07r. Its gradient runs from cy - 0.85r to
    // cy, so the white has nearly faded out at the oval's lower edge.
    ellipsePath(cr, cx, cy - r * 0.45, r * 0.68, r * 0.38);
    fillLinear(cr, 0, cy - r * 0.85, 0, cy, {{0, kWhite, 0.65}, {1, kWhite, 0}});
    // Callers go on to add their own shapes, and the path helpers append to the current path.
    // Without this the gloss oval would be stroked together with the caller's ring or glyph.
    cairo_new_path(cr);
}

// White glyph strokes with a soft pink drop, readable on the pink face.
void glyphStroke(cairo_t* cr, const PathFn& path, double width) {
    // The saved state confines the two-unit shift to the pink pass, so the white pass lands at the
    // glyph's true position and on top.
    cairo_save(cr);
    cairo_translate(cr, 0, 2);
    path(cr);
    strokePath(cr, kPinkInk, width, 0.5);
    cairo_restore(cr);
    // The path function runs a second time because the first stroke used the path up. It must
    // therefore build the same glyph on each call.
    path(cr);
    strokePath(cr, kWhite, width);
}

// ---- status panel, level badge and experience bar ----
void drawStatusPanel(cairo_t* cr, double w, double h) { creamPanel(cr, 6, 4, w - 12, h - 16, 30); }

void drawLevelBadge(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 2, r = w / 2 - 8;
    pinkRoundButton(cr, cx, cy, r);
    // The dashed ring sits nine units inside the button edge. At 96 units the button radius is 40
    // and the ring radius 31, clear of the white rim.
    ellipsePath(cr, cx, cy, r - 9, r - 9);
    setDash(cr, 4, 5);
    strokePath(cr, kWhite, 2, 0.8);
    setDash(cr, 0, 0);
    starPath(cr, cx, cy - r + 2, 11, 5, 5);
    fillGold(cr, cy - r - 9, cy - r + 13);
    strokePath(cr, kGold.ink, 1.5);
}

void drawExpBarFrame(cairo_t* cr, double w, double h) {
    // This pale pill is one unit lower than the frame drawn over it, so a thin light lip remains
    // visible below. At a height of 36 it ends at y = 35 and the frame at 34.
    roundedRectPath(cr, 1, 2, w - 2, h - 3, (h - 3) / 2);
    setColour(cr, kWhite, 0.8);
    cairo_fill(cr);
    roundedRectPath(cr, 1, 1, w - 2, h - 3, (h - 3) / 2);
    fillLinear(cr, 0, 1, 0, h - 2, {{0, hex(0xe2c6ac)}, {1, hex(0xf4e6d6)}});
    strokePath(cr, kCaramelInk, 1.6);
    // The inner shadow starts four units in and is eight units narrower than the picture, the same
    // width as the 352-unit fill picture. Change the frame's inset and the fill's size together.
    insetShadow(cr, 4, 4, w - 8, h - 9, (h - 9) / 2, 2, 5, hex(0x8a5a3a), 0.45);
}

void drawExpBarFill(cairo_t* cr, double w, double h) {
    // One outline serves the fill, the clip and the final stroke, so the three cannot drift apart.
    // The half-unit inset leaves room for the thin outline.
    auto bar = [=](cairo_t* c) { roundedRectPath(c, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2); };
    bar(cr);
    fillLinear(cr, 0, 0, 0, h, {{0, hex(0xffc2d0)}, {0.5, hex(0xff8fa6)}, {1, hex(0xe8658a)}});
    cairo_new_path(cr);
    cairo_save(cr);
    bar(cr);
    cairo_clip(cr);
    // Each stripe leans right by h on its way up, so the loop starts at -h to cover the left end.
    // With h = 28 the first stripe runs from -28 to -19 at the bottom and from 0 to 9 at the top.
    // Stripes are 9 wide with 13 between them.
    for (double x = -h; x < w + h; x += 22) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + 9, h);
        cairo_line_to(cr, x + 9 + h, 0);
        cairo_line_to(cr, x + h, 0);
        cairo_close_path(cr);
    }
    // All stripes are gathered in one path and filled once; the clip trims them to the pill's
    // round ends.
    setColour(cr, kWhite, 0.18);
    cairo_fill(cr);
    cairo_move_to(cr, 8, h * 0.3);
    cairo_line_to(cr, w - 8, h * 0.3);
    strokePath(cr, kWhite, 3, 0.55);
    cairo_restore(cr);
    // The outline is rebuilt because cairo_clip consumed it, and it is stroked after the restore
    // because the clip would cut away the outer half of the line.
    bar(cr);
    strokePath(cr, kPinkInk, 1.2);
}

// ---- grain meter card, its track and fill, and the grain icon ----
void drawMeterPanel(cairo_t* cr, double w, double h) {
    // The card ends ten units above the bottom of the picture, which leaves room for the shadow:
    // at a height of 120 it covers y = 4 to 110.
    const double x = 6, y = 4, pw = w - 12, ph = h - 14, radius = 24;
    softShadow(cr, roundedRect(x, y + 4, pw, ph, radius), 0, 0, 10, hex(0x9a5a5a), 0.35);
    roundedRectPath(cr, x, y, pw, ph, radius);
    fillLinear(cr, 0, y, 0, y + ph, {{0, hex(0xffd0da)}, {1, hex(0xffa8bc)}});
    strokePath(cr, kPinkInk, 2);
    const double rim = 6;
    roundedRectPath(cr, x + rim, y + rim, pw - 2 * rim, ph - 2 * rim, radius - rim);
    fillLinear(cr, 0, y, 0, y + ph, {{0, kCream}, {1, hex(0xfff2e6)}});
    cairo_new_path(cr);
    roundedRectPath(cr, x + rim + 4, y + rim + 4, pw - 2 * rim - 8, ph - 2 * rim - 8, radius - rim - 4);
    setDash(cr, 5, 5);
    strokePath(cr, hex(0xffb8c8), 1.5);
    setDash(cr, 0, 0);
    // Corner tabs, like a card in a photo album.
    for (int side : {-1, 1}) {
        // Each tab is a right-angled triangle with its square corner at the bottom outside. On the
        // 240 by 120 card the left one stands at x = 16 and points in to 36, and the right one
        // stands at 224 and points in to 204.
        const double cx = side < 0 ? x + 10 : x + pw - 10;
        cairo_move_to(cr, cx - side * 0, y + ph - 24);
        cairo_line_to(cr, cx, y + ph - 4);
        cairo_line_to(cr, cx - side * 20, y + ph - 4);
        cairo_close_path(cr);
    }
    // Both triangles are in the path by now, so a single fill paints the pair.
    setColour(cr, hex(0xff8fa6), 0.6);
    cairo_fill(cr);
}

void drawMeterTrack(cairo_t* cr, double w, double h) {
    // A radius of half the height turns the rectangle into a pill. The track is eight units larger
    // than the fill picture in both directions, 200 by 24 against 192 by 16.
    roundedRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    fillLinear(cr, 0, 1, 0, h - 1, {{0, hex(0xe8d6c4)}, {1, hex(0xf8efe4)}});
    strokePath(cr, hex(0xc8a084), 1.4);
    insetShadow(cr, 3, 3, w - 6, h - 6, (h - 6) / 2, 1.5, 4, hex(0x8a5a3a), 0.4);
}

void drawMeterFill(cairo_t* cr, double w, double h) {
    roundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2);
    fillLinear(cr, 0, 0, 0, h, {{0, hex(0xfff0a0)}, {0.5, hex(0xffd45a)}, {1, hex(0xf0a830)}});
    strokePath(cr, hex(0xc08020), 1.1);
    // The gloss line stops six units short of both ends, keeping it out of the rounded caps.
    cairo_move_to(cr, 6, h * 0.32);
    cairo_line_to(cr, w - 6, h * 0.32);
    strokePath(cr, kWhite, 2.2, 0.6);
}

void drawGrainIcon(cairo_t* cr, double w, double h) {
    // The grain is drawn at 96 units and shrunk to the requested size, so a 48-unit icon gets a
    // factor of 0.5. The scale is not undone, so anything drawn afterwards on this context would
    // shrink as well.
    cairo_scale(cr, w / 96, h / 96);
    drawGrainTier(cr, 96, 96, 0);
}

// ---- gift panel and present button ----
void drawGiftPanel(cairo_t* cr, double w, double h) {
    const double x = 5, y = 4, pw = w - 10, ph = h - 14;
    softShadow(cr, roundedRect(x, y + 4, pw, ph, ph / 2), 0, 0, 10, hex(0x9a5a5a), 0.35);
    roundedRectPath(cr, x, y, pw, ph, ph / 2);
    fillLinear(cr, 0, y, 0, y + ph, {{0, hex(0xffd0da)}, {1, hex(0xff9fb4)}});
    strokePath(cr, kPinkInk, 2);
    // Both outlines use half their own height as the radius. At a height of 80 that gives 33
    // outside and 27 inside, exactly the six-unit rim apart, so the rim is even round the ends.
    roundedRectPath(cr, x + 6, y + 6, pw - 12, ph - 12, (ph - 12) / 2);
    fillLinear(cr, 0, y, 0, y + ph, {{0, kCream}, {1, hex(0xfff0e6)}});
    cairo_new_path(cr);
    roundedRectPath(cr, x + 14, y + 8, pw - 28, ph * 0.28, ph * 0.14);
    setColour(cr, kWhite, 0.6);
    cairo_fill(cr);
}

void drawGiftButton(cairo_t* cr, double w, double h) {
    const double cx = w / 2;
    const Rgb ink = hex(0xa83a5a);
    // Apart from cx, this ground shadow is the only part that follows the picture's size. The
    // present has fixed heights made for 96 units, where h - 10 equals the box's bottom edge at
    // 86.
    softSpot(cr, cx, h - 10, 36, 6, hex(0x6e4a3f), 0.3);
    auto box = [=](cairo_t* c) { roundedRectPath(c, cx - 32, 40, 64, 46, 8); };
    box(cr);
    fillLinear(cr, 0, 40, 0, 86, {{0, hex(0xffa8bc)}, {1, hex(0xf06f8c)}});
    strokePath(cr, ink, 2.5);
    // The lid covers y = 28 to 46 and the box starts at 40, so the lid must come second to hide
    // the box's top edge.
    auto lid = [=](cairo_t* c) { roundedRectPath(c, cx - 38, 28, 76, 18, 7); };
    lid(cr);
    fillLinear(cr, 0, 28, 0, 46, {{0, hex(0xffc2d0)}, {1, hex(0xff8fa6)}});
    strokePath(cr, ink, 2.5);
    // The ribbon runs from the top of the lid to the bottom of the box in one piece, so it has to
    // follow both.
    cairo_rectangle(cr, cx - 7, 28, 14, 58);
    fillLinear(cr, 0, 28, 0, 86, {{0, kWhite}, {1, hex(0xffeef2)}});
    strokePath(cr, ink, 1.8);
    for (int side : {-1, 1}) {
        // Each loop leaves the knot at (cx, 28) and returns to it, with side mirroring the curve.
        // The knot is painted after the loops to cover the point where they meet.
        cairo_move_to(cr, cx, 28);
        cairo_curve_to(cr, cx + side * 8, 8, cx + side * 30, 8, cx + side * 24, 22);
        cairo_curve_to(cr, cx + side * 20, 30, cx + side * 8, 30, cx, 28);
        cairo_close_path(cr);
        fillLinear(cr, 0, 8, 0, 30, {{0, kWhite}, {1, hex(0xffe0e8)}});
        strokePath(cr, ink, 2.2);
    }
    ellipsePath(cr, cx, 27, 6, 5);
    setColour(cr, kWhite);
    // Preserving the path lets the same oval be outlined without building it again.
    cairo_fill_preserve(cr);
    strokePath(cr, ink, 2);
    softSpot(cr, cx - 20, 50, 6, 10, kWhite, 0.7);
}

// ---- rice advertisement: a bowl heaped with rice and a play badge ----
void drawAdButton(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 3, r = w / 2 - 8;
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 5, r, r); }, 0, 0, 10, hex(0x7a5a3a), 0.4);
    ellipsePath(cr, cx, cy + 4, r, r);
    setColour(cr, hex(0xe0a060));
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r, r);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 4, r - 4);
    fillLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0xfff2cc)}, {1, hex(0xffd48a)}});
    cairo_new_path(cr);
    // Heap of rice, then the bowl in front of it.
    for (const auto& g : {std::array<double, 3>{cx - 18, cy - 2, 16}, {cx + 16, cy - 2, 16}, {cx, cy - 12, 19}}) {
        ellipsePath(cr, g[0], g[1], g[2], g[2]);
        // The gradient's centre is up and to the left of the ball's, which puts the highlight
        // there and the shade at the lower right.
        fillRadial(cr, g[0] - 4, g[1] - 5, 1, g[2], {{0, kWhite}, {1, hex(0xefe4d6)}});
        strokePath(cr, hex(0xb8a898), 1.6);
    }
    // The curve's control points lie at cy + 34, but the bowl itself only reaches cy + 26. It is
    // drawn after the rice and hides the lower part of the heap.
    cairo_move_to(cr, cx - 36, cy + 2);
    cairo_curve_to(cr, cx - 34, cy + 34, cx + 34, cy + 34, cx + 36, cy + 2);
    cairo_close_path(cr);
    fillLinear(cr, 0, cy, 0, cy + 28, {{0, hex(0xff8f8f)}, {1, hex(0xd8505a)}});
    strokePath(cr, hex(0x9a3040), 2.2);
    cairo_move_to(cr, cx - 28, cy + 12);
    cairo_curve_to(cr, cx - 10, cy + 18, cx + 10, cy + 18, cx + 28, cy + 12);
    strokePath(cr, kWhite, 2.4, 0.8);
    // The badge is placed as a fraction of the button's radius, which keeps it at the upper right
    // edge. At 120 units its centre is near (92, 27), so its 17-unit radius and white outline
    // still fit on the canvas.
    const double bx = cx + r * 0.62, by = cy - r * 0.58, br = 17;
    ellipsePath(cr, bx, by, br, br);
    fillLinear(cr, 0, by - br, 0, by + br, {{0, hex(0x8ad88a)}, {1, hex(0x3aa860)}});
    strokePath(cr, kWhite, 3);
    // The triangle reaches further right than left so that its centre of mass, a third of a unit
    // from bx, looks centred in the badge.
    cairo_move_to(cr, bx - 5, by - 8);
    cairo_line_to(cr, bx + 9, by);
    cairo_line_to(cr, bx - 5, by + 8);
    cairo_close_path(cr);
    setColour(cr, kWhite);
    cairo_fill(cr);
}

// ---- round buttons that open the skin list, the background list and the book ----
void drawSkinsButton(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 2;
    pinkRoundButton(cr, cx, cy, w / 2 - 8);
    glyphStroke(cr, [=](cairo_t* c) {
        // cairo_arc joins its start to any current point with a line, so the path is emptied
        // before the hook.
        cairo_new_path(c);
        // With y pointing down, the angles run clockwise on screen: from the hook's left side over
        // the top and on past the right side, from where a line leads to the neck.
        cairo_arc(c, cx, cy - 14, 6, kPi, kPi * 2.35);
        cairo_line_to(c, cx, cy - 4);
        cairo_line_to(c, cx + 24, cy + 14);
        cairo_line_to(c, cx - 24, cy + 14);
        cairo_line_to(c, cx, cy - 4);
    }, 5);
}

void drawBackgroundsButton(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 2;
    pinkRoundButton(cr, cx, cy, w / 2 - 8);
    glyphStroke(cr, [=](cairo_t* c) { roundedRectPath(c, cx - 22, cy - 17, 44, 34, 6); }, 5);
    // The hills and the disc above them are filled shapes and skip glyphStroke, so they have no
    // pink drop.
    cairo_move_to(cr, cx - 18, cy + 13);
    cairo_line_to(cr, cx - 6, cy - 1);
    cairo_line_to(cr, cx + 2, cy + 7);
    cairo_line_to(cr, cx + 8, cy + 1);
    cairo_line_to(cr, cx + 18, cy + 13);
    cairo_close_path(cr);
    setColour(cr, kWhite);
    cairo_fill(cr);
    // The source colour stays set after a fill, so this disc is white as well.
    ellipsePath(cr, cx + 9, cy - 7, 4, 4);
    cairo_fill(cr);
}

void drawBookButton(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 2;
    pinkRoundButton(cr, cx, cy, w / 2 - 8);
    // Pages and spine form one path. A single stroke covers it, so the half-transparent pink does
    // not darken where the lines overlap.
    glyphStroke(cr, [=](cairo_t* c) {
        for (int side : {-1, 1}) {
            cairo_move_to(c, cx, cy - 12);
            cairo_curve_to(c, cx + side * 8, cy - 17, cx + side * 18, cy - 17, cx + side * 24, cy - 13);
            cairo_line_to(c, cx + side * 24, cy + 15);
            cairo_curve_to(c, cx + side * 18, cy + 11, cx + side * 8, cy + 11, cx, cy + 16);
            cairo_close_path(c);
        }
        cairo_move_to(c, cx, cy - 12);
        cairo_line_to(c, cx, cy + 16);
    }, 4.5);
}

// ---- list entries and markers ----
void drawSkinNode(cairo_t* cr, double w, double h) {
    const double x = 6, y = 5, s = w - 12, radius = 26;
    softShadow(cr, roundedRect(x, y + 3, s, h - 14, radius), 0, 0, 8, hex(0x9a6a50), 0.3);
    roundedRectPath(cr, x, y, s, h - 14, radius);
    // The gradient ends at h - 9 because the card starts at 5 and is h - 14 tall, which puts its
    // bottom edge there.
    fillLinear(cr, 0, y, 0, h - 9, {{0, kWhite}, {1, hex(0xfff0e4)}});
    strokePath(cr, hex(0xe8b894), 2);
    ellipsePath(cr, w / 2, h * 0.72, s * 0.34, 9);
    setColour(cr, hex(0xf6dcc8));
    cairo_fill(cr);
    roundedRectPath(cr, x + 16, y + 6, s - 32, 12, 6);
    setColour(cr, kWhite, 0.8);
    cairo_fill(cr);
}

void drawSkinFrame(cairo_t* cr, double w, double h) {
    const double x = 4, y = 3, s = w - 8, sh = h - 10, radius = 28;
    // softShadowOf receives a drawing instead of an outline to fill. Stroking inside it makes the
    // pink glow follow the ring and leaves the middle open.
    softShadowOf(cr, [=](cairo_t* c) {
        roundedRectPath(c, x, y, s, sh, radius);
        cairo_set_line_width(c, 6);
        cairo_stroke(c);
    }, 0, 0, 10, hex(0xff6f9a), 0.8);
    roundedRectPath(cr, x, y, s, sh, radius);
    // Three strokes of falling width share one outline. The 5-unit pink over the 8-unit ink leaves
    // 1.5 units of ink on either side, and the thin white line runs along the middle.
    strokePath(cr, kPinkInk, 8);
    roundedRectPath(cr, x, y, s, sh, radius);
    strokePath(cr, hex(0xff9fb8), 5);
    roundedRectPath(cr, x, y, s, sh, radius);
    strokePath(cr, kWhite, 1.5, 0.7);
    // A little heart on the top edge.
    const double hx = w / 2, hy = y;
    cairo_move_to(cr, hx, hy + 10);
    cairo_curve_to(cr, hx - 4, hy + 6, hx - 13, hy + 1, hx - 12, hy - 5);
    cairo_curve_to(cr, hx - 11, hy - 11, hx - 3, hy - 11, hx, hy - 5);
    cairo_curve_to(cr, hx + 3, hy - 11, hx + 11, hy - 11, hx + 12, hy - 5);
    cairo_curve_to(cr, hx + 13, hy + 1, hx + 4, hy + 6, hx, hy + 10);
    cairo_close_path(cr);
    fillLinear(cr, 0, hy - 11, 0, hy + 10, {{0, hex(0xffb3c8)}, {1, hex(0xf0507e)}});
    strokePath(cr, kWhite, 2);
}

void drawBackgroundNodeFrame(cairo_t* cr, double w, double h) {
    const double inset = 8, radius = 16;
    softShadowOf(cr, [=](cairo_t* c) {
        // With the even-odd rule the area inside both rectangles counts as outside, so only the
        // band between them casts the shadow.
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
        roundedRectPath(c, 2, 2, w - 4, h - 6, radius);
        roundedRectPath(c, inset, inset, w - 2 * inset, h - 2 * inset - 2, radius - 6);
        cairo_fill(c);
    }, 0, 3, 8, hex(0x8a5a3a), 0.35);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRectPath(cr, 2, 2, w - 4, h - 6, radius);
    // The extra 2 taken off the height keeps the band six units wide at the bottom too: the outer
    // edge ends at h - 4 and the opening at h - 10. A 196 by 336 picture gets an opening of 180 by
    // 318.
    roundedRectPath(cr, inset, inset, w - 2 * inset, h - 2 * inset - 2, radius - 6);
    fillLinear(cr, 0, 0, 0, h, {{0, hex(0xf6d3a2)}, {1, hex(0xd89a62)}});
    // The fill rule stays on the context, so the normal one is put back for whatever is filled
    // next.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    roundedRectPath(cr, 2, 2, w - 4, h - 6, radius);
    strokePath(cr, hex(0x9c5f33), 2);
    roundedRectPath(cr, inset, inset, w - 2 * inset, h - 2 * inset - 2, radius - 6);
    strokePath(cr, hex(0xb87a48), 1.5);
    roundedRectPath(cr, 4.5, 4.5, w - 9, h - 11, radius - 2);
    strokePath(cr, kWhite, 1.2, 0.5);
}

void drawLock(cairo_t* cr, double w, double h) {
    const double cx = w / 2;
    softSpot(cr, cx, h - 6, 22, 4, hex(0x3a2a2a), 0.35);
    cairo_new_path(cr);
    // The shackle is one half circle with two legs. It stays open at the bottom, and the lock's
    // body, painted later from y = 28, hides the leg ends at 32.
    cairo_arc(cr, cx, 24, 13, kPi, 2 * kPi);
    cairo_line_to(cr, cx + 13, 32);
    cairo_move_to(cr, cx - 13, 32);
    cairo_line_to(cr, cx - 13, 24);
    strokePath(cr, hex(0x5f6a7c), 9);
    // The same shape is built again for the metal pass. Its 5.5-unit stroke over the 9-unit one
    // leaves a dark edge of 1.75 on either side.
    cairo_new_path(cr);
    cairo_arc(cr, cx, 24, 13, kPi, 2 * kPi);
    cairo_line_to(cr, cx + 13, 32);
    cairo_move_to(cr, cx - 13, 32);
    cairo_line_to(cr, cx - 13, 24);
    cairo_pattern_t* silver = createMetalPattern(kSilver, 8, 34);
    cairo_set_source(cr, silver);
    cairo_set_line_width(cr, 5.5);
    cairo_stroke(cr);
    // cairo_set_source keeps its own reference, so this releases only the one held here.
    cairo_pattern_destroy(silver);
    roundedRectPath(cr, cx - 21, 28, 42, 30, 8);
    fillGold(cr, 28, 58);
    strokePath(cr, kGold.ink, 2.2);
    ellipsePath(cr, cx, 40, 4.5, 4.5);
    setColour(cr, hex(0x6a4a10));
    cairo_fill(cr);
    // The slot starts inside the round hole, so the two join into one keyhole without a gap.
    cairo_move_to(cr, cx, 42);
    cairo_line_to(cr, cx, 50);
    strokePath(cr, hex(0x6a4a10), 3.5);
    roundedRectPath(cr, cx - 15, 31, 12, 5, 2.5);
    setColour(cr, kWhite, 0.6);
    cairo_fill(cr);
}

void drawSelected(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 1, r = w / 2 - 6;
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 3, r, r); }, 0, 0, 6, hex(0x2a5a3a), 0.4);
    ellipsePath(cr, cx, cy, r, r);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 4, r - 4);
    fillLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0x9ae49a)}, {1, hex(0x3aae62)}});
    cairo_new_path(cr);
    // The pale oval lies in the upper half of the disc and goes down before the tick, which would
    // otherwise be tinted by it.
    ellipsePath(cr, cx, cy - r * 0.45, r * 0.6, r * 0.32);
    setColour(cr, kWhite, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 12, cy + 1);
    cairo_line_to(cr, cx - 3, cy + 10);
    cairo_line_to(cr, cx + 13, cy - 8);
    strokePath(cr, kWhite, 6);
}

// ---- speech bubble: white body, and rim and tail the mood colour tints ----
constexpr double kBubbleRadius = 34;

void drawSpeechBubble(cairo_t* cr, double w, double h) {
    // The corners end 38 units in, 4 of inset plus 34 of radius, within the 40 given for this
    // frame in petSlicedFrames. A larger radius would let the curve run into the part that
    // stretches.
    roundedRectPath(cr, 4, 4, w - 8, h - 8, kBubbleRadius);
    fillLinear(cr, 0, 4, 0, h - 4, {{0, kWhite}, {1, hex(0xfdf8f4)}});
    cairo_new_path(cr);
}

void drawSpeechRim(cairo_t* cr, double w, double h) {
    // This is the same rectangle as the body's, so the two layers line up when stacked. Only
    // strokes are used, which leaves the middle transparent.
    roundedRectPath(cr, 4, 4, w - 8, h - 8, kBubbleRadius);
    strokePath(cr, kWhite, 4);
    // Five units further in with a radius five smaller, this line stays parallel to the rim. Its
    // light grey comes out as a slightly darker shade once tinted.
    roundedRectPath(cr, 9, 9, w - 18, h - 18, kBubbleRadius - 5);
    strokePath(cr, hex(0xe6e6e6), 1.4, 0.8);
}

void drawSpeechTail(cairo_t* cr, double w, double h) {
    // The flat top edge is 32 units wide, and the tip lies left of centre: on the 48 by 40 picture
    // the edge runs from x = 8 to 40 and the tip is at (10, 37).
    cairo_move_to(cr, w / 2 - 16, 2);
    cairo_curve_to(cr, w / 2 - 10, h * 0.5, w / 2 - 6, h * 0.8, w / 2 - 14, h - 3);
    cairo_curve_to(cr, w / 2 + 6, h * 0.82, w / 2 + 14, h * 0.45, w / 2 + 16, 2);
    cairo_close_path(cr);
    setColour(cr, kWhite);
    cairo_fill(cr);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<SlicedFrame>& petSlicedFrames() {
    static const std::vector<SlicedFrame> frames = {
        {"pet/speech_bubble.png", 120, 96, 40, drawSpeechBubble},
        {"pet/speech_rim.png", 120, 96, 40, drawSpeechRim},
    };
    return frames;
}

// Sizes here are logical, and logicalPicture doubles them: the status panel's 440 by 150 becomes
// 880 by 300 pixels. Several functions use fixed coordinates, so changing a size here may call for
// changes in the drawing.
PictureList petInterfacePictures() {
    PictureList pictures = {
        logicalPicture("pet/status_panel.png", 440, 150, drawStatusPanel),
        logicalPicture("pet/level_badge.png", 96, 96, drawLevelBadge),
        logicalPicture("pet/exp_bar_frame.png", 360, 36, drawExpBarFrame),
        logicalPicture("pet/exp_bar_fill.png", 352, 28, drawExpBarFill),
        logicalPicture("pet/meter_panel.png", 240, 120, drawMeterPanel),
        logicalPicture("pet/meter_track.png", 200, 24, drawMeterTrack),
        logicalPicture("pet/meter_fill.png", 192, 16, drawMeterFill),
        logicalPicture("pet/grain_icon.png", 48, 48, drawGrainIcon),
        logicalPicture("pet/gift_panel.png", 200, 80, drawGiftPanel),
        logicalPicture("pet/gift_button.png", 96, 96, drawGiftButton),
        logicalPicture("pet/ad_button.png", 120, 120, drawAdButton),
        logicalPicture("pet/icon_skins.png", 96, 96, drawSkinsButton),
        logicalPicture("pet/icon_backgrounds.png", 96, 96, drawBackgroundsButton),
        logicalPicture("pet/icon_book.png", 96, 96, drawBookButton),
        logicalPicture("pet/skin_node.png", 160, 160, drawSkinNode),
        logicalPicture("pet/skin_frame.png", 160, 160, drawSkinFrame),
        logicalPicture("pet/bg_node_frame.png", 196, 336, drawBackgroundNodeFrame),
        logicalPicture("pet/lock.png", 64, 64, drawLock),
        logicalPicture("pet/selected.png", 64, 64, drawSelected),
        logicalPicture("pet/speech_tail.png", 48, 40, drawSpeechTail),
    };
    // The sliced frames come from the shared table, so their sizes and borders are written down in
    // one place.
    addSlicedFrames(pictures, petSlicedFrames());
    return pictures;
}

}  // namespace artgen
