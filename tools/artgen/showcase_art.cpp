// Illustrations in logical units. The game icons share one rounded-square frame.
#include "tools/artgen/showcase_art.h"

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "tools/artgen/paint.h"
#include "tools/artgen/piece_art.h"

namespace artgen {

namespace {

// Draws two game icons and the loading picture, and hands each to logicalPicture as a path, a size
// and a drawing callback. The icons go through drawAppIcon, which paints shadow and rim, clips to
// the inside and calls the art function with the inner frame; the scenery is placed from that
// frame and may run past it. Shapes are painted back to front. fillLinear leaves its path in
// place, which is why some fills are followed by an outline or a clip and others by
// cairo_new_path.
const Rgb kPlumInk = hex(0x5a3a3a);

// Index into the kinds table; showcasePictures checks that the table reaches it.
constexpr int kLoadingKind = 0;
constexpr int kLoadingRank = 2;

// A square given by its top left corner, side and corner radius.
struct IconFrame {
    double x, y, size, radius;
};

// In the 160 unit icon this leaves 10 units at each side, 8 above and 12 below, where the shadow
// falls.
constexpr IconFrame kIconFrame{10, 8, 140, 34};

// Shadow and white rim; `art` paints the picture clipped to the inside.
void drawAppIcon(cairo_t* cr, const std::function<void(cairo_t*, const IconFrame&)>& art) {
    const IconFrame f = kIconFrame;
    softShadow(cr, roundedRect(f.x, f.y + 5, f.size, f.size, f.radius), 0, 0, 14, hex(0x6a4050), 0.4);
    roundedRectPath(cr, f.x, f.y, f.size, f.size, f.radius);
    setColour(cr, kWhite);
    cairo_fill(cr);
    const double rim = 5;
    // The radius shrinks with the rim, so both outlines curve round the same corner centres and
    // the rim keeps an even width. The inside becomes {15, 13, 130, 29}.
    const IconFrame inner{f.x + rim, f.y + rim, f.size - 2 * rim, f.radius - rim};
    cairo_save(cr);
    roundedRectPath(cr, inner.x, inner.y, inner.size, inner.size, inner.radius);
    cairo_clip(cr);
    art(cr, inner);
    // The gloss goes on after the art but still inside the clip. It ends 43 units down while its
    // fade ends at 44.2, so its lower edge is almost invisible.
    roundedRectPath(cr, inner.x + 8, inner.y + 4, inner.size - 16, inner.size * 0.3, inner.radius - 6);
    fillLinear(cr, 0, inner.y, 0, inner.y + inner.size * 0.34, {{0, kWhite, 0.35}, {1, kWhite, 0}});
    // cairo_restore does not bring back an earlier path, so the gloss outline is dropped here
    // before the rim's is built.
    cairo_new_path(cr);
    cairo_restore(cr);
    // Stroked after the clip is lifted, since the line lies on the outer edge, outside the clipped
    // area.
    roundedRectPath(cr, f.x, f.y, f.size, f.size, f.radius);
    strokePath(cr, hex(0xd8c4c0), 1.2);
}

// ---- Skipdash: a little runner racing down a sunset track ----
void drawRunner(cairo_t* cr, double cx, double cy) {
    // The speed lines, dust and legs come first so that the body covers their near ends.
    const Rgb body = hex(0xffd95a);
    // Speed lines and dust trail behind.
    for (int i = 0; i < 3; ++i) {
        // Each line starts further back and 9 units lower than the one before, and is thinner:
        // 3.2, 2.6, then 2.0.
        cairo_move_to(cr, cx - 30 - i * 4, cy - 8 + i * 9);
        cairo_line_to(cr, cx - 52 - i * 6, cy - 8 + i * 9);
        strokePath(cr, kWhite, 3.2 - i * 0.6, 0.9);
    }
    for (const auto& puff : {std::array<double, 3>{cx - 24, cy + 20, 6}, {cx - 34, cy + 22, 4.5}, {cx - 42, cy + 23, 3}}) {
        ellipsePath(cr, puff[0], puff[1], puff[2], puff[2] * 0.8);
        setColour(cr, kWhite, 0.85);
        cairo_fill(cr);
    }
    // Legs mid-stride, with little shoes.
    cairo_move_to(cr, cx - 6, cy + 14);
    cairo_line_to(cr, cx - 17, cy + 25);
    // A second move starts a separate leg in the same path, so one stroke draws both.
    cairo_move_to(cr, cx + 6, cy + 14);
    cairo_line_to(cr, cx + 15, cy + 27);
    strokePath(cr, hex(0xe08a3a), 4.5);
    for (const auto& shoe : {std::array<double, 3>{cx - 19, cy + 26, -0.5}, {cx + 17, cy + 28, 0.2}}) {
        ellipsePath(cr, shoe[0], shoe[1], 5, 3.2, shoe[2] * 57.3);
        setColour(cr, hex(0xff5a7a));
        // Keeps the ellipse so that the next call can outline it.
        cairo_fill_preserve(cr);
        strokePath(cr, kPlumInk, 1.4);
    }
    // Round body leaning into the run.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Leans about 10 degrees clockwise. Until the restore, coordinates are measured from the
    // body's centre, so headband and face lean along with it.
    cairo_rotate(cr, 0.18);
    softShadow(cr, [](cairo_t* c) { ellipsePath(c, 0, 2, 21, 19); }, 0, 0, 6, hex(0x8a4a3a), 0.35);
    ellipsePath(cr, 0, 0, 21, 19);
    fillRadialOffset(cr, -7, -8, 1, 0, 0, 22, {{0, hex(0xfff6c0)}, {0.6, body}, {1, hex(0xf0a830)}});
    strokePath(cr, kPlumInk, 2.2);
    // Headband with its tails flying back.
    cairo_move_to(cr, -20, -6);
    // The band's ends at (-20, -6) and (20, -6) fall on the outline of the 21 by 19 body.
    cairo_curve_to(cr, -8, -11, 8, -11, 20, -6);
    strokePath(cr, hex(0xff5a7a), 5);
    cairo_move_to(cr, -19, -7);
    cairo_curve_to(cr, -28, -12, -34, -6, -40, -12);
    cairo_move_to(cr, -19, -6);
    cairo_curve_to(cr, -27, -3, -33, 2, -39, -1);
    strokePath(cr, hex(0xff5a7a), 3.2);
    // Determined face.
    for (double ex : {4.0, 13.0}) {
        // The eyes sit at 4 and 13 and the cheeks at 0 and 17, both pairs around 8.5, which turns
        // the face towards the running direction.
        ellipsePath(cr, ex, 1, 2.4, 3.2);
        setColour(cr, hex(0x3a2424));
        cairo_fill(cr);
        ellipsePath(cr, ex - 0.7, 0, 0.9, 0.9);
        setColour(cr, kWhite);
        cairo_fill(cr);
    }
    softSpot(cr, 0, 8, 4, 2.5, hex(0xff8fa6), 0.7);
    softSpot(cr, 17, 8, 3, 2.2, hex(0xff8fa6), 0.7);
    cairo_move_to(cr, 7, 8);
    cairo_curve_to(cr, 8, 11, 11, 11, 12, 8);
    strokePath(cr, hex(0x5a3530), 1.4);
    cairo_restore(cr);
}

void drawSkipdashArt(cairo_t* cr, const IconFrame& f) {
    // With the inner icon frame this gives 13 + 130 * 0.55 = 84.5. Sky, sun, meadow and track all
    // meet at this height, so moving it moves the whole scene.
    const double horizon = f.y + f.size * 0.55;
    const double cx = f.x + f.size / 2;
    cairo_rectangle(cr, f.x, f.y, f.size, f.size);
    // The rectangle covers the full square although the gradient ends at the horizon; the meadow
    // is painted over the lower part.
    fillLinear(cr, 0, f.y, 0, horizon,
               {{0, hex(0xb58ae0)}, {0.4, hex(0xff9cc0)}, {0.8, hex(0xffc48a)}, {1, hex(0xffe3a0)}});
    cairo_new_path(cr);
    // Striped setting sun.
    cairo_save(cr);
    // Limits painting to the sky, so only the upper half of the sun, which is centred on the
    // horizon, shows.
    cairo_rectangle(cr, f.x, f.y, f.size, horizon - f.y);
    cairo_clip(cr);
    ellipsePath(cr, cx, horizon, 34, 34);
    fillLinear(cr, 0, horizon - 34, 0, horizon, {{0, hex(0xfff6c0)}, {1, hex(0xffa24a)}});
    // Narrows the clip further to the sun's disc, using the path the fill left behind. The stripes
    // are 80 wide against a disc of 68 and are cut to its curve.
    cairo_clip(cr);
    for (int i = 0; i < 4; ++i) {
        // The stripes climb 7 units at a time and thin out from 2.2 to 1.0.
        const double y = horizon - 6 - i * 7;
        cairo_rectangle(cr, cx - 40, y, 80, 2.2 - i * 0.4);
    }
    setColour(cr, hex(0xffc48a));
    cairo_fill(cr);
    cairo_restore(cr);
    softSpot(cr, f.x + 26, f.y + 26, 14, 5, kWhite, 0.7);
    softSpot(cr, f.x + f.size - 30, f.y + 40, 12, 4, kWhite, 0.6);
    // Meadow and a track running to the horizon.
    cairo_rectangle(cr, f.x, horizon, f.size, f.size);
    fillLinear(cr, 0, horizon, 0, f.y + f.size, {{0, hex(0xa8e08a)}, {1, hex(0x6fbf55)}});
    cairo_new_path(cr);
    const double bottom = f.y + f.size;
    // The track widens from 16 units at the horizon to 140 at the bottom. That is more than the
    // 130 unit frame, so the icon's clip trims its lower corners.
    cairo_move_to(cr, cx - 8, horizon);
    cairo_line_to(cr, cx + 8, horizon);
    cairo_line_to(cr, cx + 70, bottom);
    cairo_line_to(cr, cx - 70, bottom);
    cairo_close_path(cr);
    fillLinear(cr, 0, horizon, 0, bottom, {{0, hex(0xf2a07a)}, {1, hex(0xe0684f)}});
    cairo_new_path(cr);
    for (double lane : {-0.5, 0.0, 0.5}) {
        // A lane is a share of the track's width: 0.5 runs from 8 units right of centre at the top
        // to 70 at the bottom, exactly along the track's edge.
        cairo_move_to(cr, cx + lane * 16, horizon);
        cairo_line_to(cr, cx + lane * 140, bottom);
    }
    strokePath(cr, kWhite, 1.6, 0.85);
    cairo_save(cr);
    // Moving first and scaling second lets the runner be drawn at (0, 0), so changing the scale
    // does not shift its position.
    cairo_translate(cr, cx + 14, horizon + 20);
    cairo_scale(cr, 1.12, 1.12);
    drawRunner(cr, 0, 0);
    cairo_restore(cr);
}

// ---- Tumblebox: toy boxes toppling off a stack ----
struct ToyBox {
    // Centre, side and turn in radians; a positive angle tips the box clockwise.
    double cx, cy, size, angle;
    Rgb face;
    bool smiling;
};

void drawToyBox(cairo_t* cr, const ToyBox& box) {
    cairo_save(cr);
    cairo_translate(cr, box.cx, box.cy);
    // The origin is already at the box's centre, so it turns on the spot and the details below
    // turn with it.
    cairo_rotate(cr, box.angle);
    // Most details are shares of the side, so they follow the box's size, while line widths stay
    // fixed.
    const double s = box.size, half = s / 2;
    softShadow(cr, roundedRect(-half, -half + 3, s, s, s * 0.22), 0, 0, 6, hex(0x40506a), 0.35);
    roundedRectPath(cr, -half, -half, s, s, s * 0.22);
    fillLinear(cr, 0, -half, 0, half, {{0, lighter(box.face, 0.45)}, {0.5, box.face}, {1, deeper(box.face, 0.15)}});
    strokePath(cr, kPlumInk, 2.2);
    // Lid seam and a corner shine.
    cairo_move_to(cr, -half + 3, -half + s * 0.28);
    cairo_line_to(cr, half - 3, -half + s * 0.28);
    strokePath(cr, deeper(box.face, 0.35), 1.6, 0.7);
    roundedRectPath(cr, -half + 5, -half + 4, s * 0.3, s * 0.12, s * 0.06);
    setColour(cr, kWhite, 0.7);
    cairo_fill(cr);
    if (box.smiling) {
        for (double ex : {-s * 0.17, s * 0.17}) {
            ellipsePath(cr, ex, s * 0.08, s * 0.05, s * 0.065);
            setColour(cr, hex(0x3a2424));
            cairo_fill(cr);
        }
        softSpot(cr, -s * 0.3, s * 0.2, s * 0.08, s * 0.05, hex(0xff6f8f), 0.7);
        softSpot(cr, s * 0.3, s * 0.2, s * 0.08, s * 0.05, hex(0xff6f8f), 0.7);
        cairo_move_to(cr, -s * 0.07, s * 0.18);
        cairo_curve_to(cr, -s * 0.03, s * 0.25, s * 0.03, s * 0.25, s * 0.07, s * 0.18);
        strokePath(cr, hex(0x5a3530), 1.6);
    } else {
        // Boxes that do not smile carry a star in the place of the face.
        starPath(cr, 0, s * 0.14, s * 0.22, s * 0.09, 5);
        setColour(cr, kWhite, 0.9);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void drawTumbleboxArt(cairo_t* cr, const IconFrame& f) {
    cairo_rectangle(cr, f.x, f.y, f.size, f.size);
    fillLinear(cr, 0, f.y, 0, f.y + f.size, {{0, hex(0xcdeefc)}, {1, hex(0xbfeede)}});
    cairo_new_path(cr);
    // Offsets from the frame's corner, then the radius.
    const double dots[][3] = {{22, 24, 3}, {118, 30, 4}, {34, 64, 2.5}, {126, 76, 3}, {20, 110, 3.5}, {104, 18, 2}};
    for (const auto& d : dots) {
        ellipsePath(cr, f.x + d[0], f.y + d[1], d[2], d[2]);
        setColour(cr, kWhite, 0.8);
        cairo_fill(cr);
    }
    const double floor = f.y + f.size - 18;
    // Taller than the 18 units left below the floor line; the icon's clip cuts off the rest.
    cairo_rectangle(cr, f.x, floor, f.size, 30);
    setColour(cr, hex(0xf6d7a8));
    cairo_fill(cr);
    cairo_move_to(cr, f.x, floor);
    cairo_line_to(cr, f.x + f.size, floor);
    strokePath(cr, hex(0xd9a86a), 2);
    const double cx = f.x + f.size / 2;
    softSpot(cr, cx - 4, floor + 2, 40, 5, hex(0x7a5a3a), 0.3);
    // The centre is half of 46 above the floor, so the box rests on it. The boxes above overlap
    // the one beneath by a few units, so the tilted ones show no gap, and they lean further with
    // height: -0.05, 0.16, 0.62.
    drawToyBox(cr, {cx - 10, floor - 23, 46, -0.05, hex(0xff9fb6), true});
    drawToyBox(cr, {cx + 2, floor - 58, 34, 0.16, hex(0xffd45a), false});
    drawToyBox(cr, {cx + 28, floor - 84, 25, 0.62, hex(0x7fc2f2), false});
    // Arcs that show the top box is on its way over.
    cairo_new_path(cr);
    cairo_arc(cr, cx + 14, floor - 74, 24, -kPi * 0.92, -kPi * 0.58);
    strokePath(cr, kWhite, 3, 0.9);
    // Without a fresh path, cairo_arc would draw a straight line from any current point to the
    // start of the arc.
    cairo_new_path(cr);
    cairo_arc(cr, cx + 14, floor - 74, 31, -kPi * 0.88, -kPi * 0.64);
    strokePath(cr, kWhite, 2.2, 0.7);
}

// ---- loading screen: a Bobblepip mid-hop ----
void drawLoadingBunny(cairo_t* cr, double w, double h, const KindRow& kind) {
    const double cx = w / 2;
    // The shadow stays near the bottom edge while the figure is centred at y = 82, which lifts it
    // off the ground.
    softSpot(cr, cx, h - 20, 46, 8, hex(0x8a5a4a), 0.28);
    for (const auto& puff : {std::array<double, 3>{cx - 48, h - 24, 8}, {cx - 62, h - 20, 5.5}, {cx + 50, h - 22, 6}}) {
        ellipsePath(cr, puff[0], puff[1], puff[2], puff[2] * 0.8);
        setColour(cr, kWhite, 0.95);
        cairo_fill_preserve(cr);
        strokePath(cr, hex(0xe7cbb6), 1.2);
    }
    // Bounce marks curving round the foot of the hop, and a short trail below it.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 2; ++i) {
            const double r = 70 + i * 12;
            // Angles run clockwise from the right because y points down: 0.22 pi aims to the lower
            // right and 0.78 pi is its mirror image at the lower left.
            const double mid = side < 0 ? 0.78 * kPi : 0.22 * kPi;
            cairo_new_path(cr);
            cairo_arc(cr, cx, 96, r, mid - 0.16, mid + 0.16);
            // The outer arc is thinner and fainter: width 2.8 against 4.2, alpha 0.65 against 0.9.
            strokePath(cr, hex(0xf2a98e), 4.2 - i * 1.4, 0.9 - i * 0.25);
        }
    }
    for (int i = -1; i <= 1; ++i) {
        // The outer marks start 4 units lower and spread from 16 to 21 units off centre, while the
        // middle one stays upright.
        cairo_move_to(cr, cx + i * 16, h - 58 + std::abs(i) * 4);
        cairo_line_to(cr, cx + i * 21, h - 44 + std::abs(i) * 4);
        strokePath(cr, hex(0xf2a98e), 3.4, 0.8);
    }
    const double size = 168;
    cairo_save(cr);
    cairo_translate(cr, cx, 82);
    cairo_rotate(cr, -0.1);
    cairo_scale(cr, 0.97, 1.04);  // a touch of stretch at the top of the hop
    // drawPiece fills a square that starts at the origin, so this puts the square's centre there.
    // The stretch and the tilt then act about the figure's middle, with the stretch along its own
    // axes.
    cairo_translate(cr, -size / 2, -size / 2);
    drawPiece(cr, kind, kLoadingRank, size);
    cairo_restore(cr);
    // Position and outer radius, fixed for the 220 unit picture; unlike the marks above, they do
    // not follow w and h.
    const double sparkles[][3] = {{30, 40, 9}, {192, 58, 7}, {182, 18, 5}};
    for (const auto& s : sparkles) {
        starPath(cr, s[0], s[1], s[2], s[2] * 0.27, 4);
        fillRadial(cr, s[0], s[1], 0, s[2], {{0, kWhite}, {0.5, hex(0xfff4b8)}, {1, hex(0xffc83a)}});
        strokePath(cr, hex(0xe0a020), 0.8);
    }
}

}  // namespace

PictureList showcasePictures(const std::vector<KindRow>& kinds) {
    // Checked before indexing; with index 0 this rejects just an empty table.
    if (kinds.size() <= kLoadingKind) throw std::runtime_error("kinds table too short for the loading bunny");
    // The callback captures a copy of the row, so it does not depend on the caller's vector
    // staying alive.
    const KindRow loadingKind = kinds[kLoadingKind];
    return {
        logicalPicture("ui/game_skipdash.png", 160, 160,
                       [](cairo_t* cr, double, double) { drawAppIcon(cr, drawSkipdashArt); }),
        logicalPicture("ui/game_tumblebox.png", 160, 160,
                       [](cairo_t* cr, double, double) { drawAppIcon(cr, drawTumbleboxArt); }),
        logicalPicture("ui/loading_bunny.png", 220, 220,
                       [loadingKind](cairo_t* cr, double w, double h) { drawLoadingBunny(cr, w, h, loadingKind); }),
    };
}

}  // namespace artgen
