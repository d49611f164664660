// Sushi book drawings in logical units. The entry plates and the popup's back and band are
// white and grey, since the game tints them with the kinds' colours.
#include "tools/artgen/book_art.h"

#include <cmath>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {


// ---- page frame: a wooden cover round a cream page (nine-sliced) ----
void drawBookFrame(cairo_t* cr, double w, double h) {
    // The margins are uneven: at the 120 by 120 size given in bookSlicedFrames the cover spans x 6
    // to 114 and y 4 to 108, leaving 12 units below for the dropped shadow. Its left corners end
    // at 6 + 34 = 40, inside the 48 border; a radius or offset that passes 48 would put part of
    // the curve in the stretched middle.
    const double x = 6, y = 4, fw = w - 12, fh = h - 16, radius = 34;
    softShadow(cr, roundedRect(x, y + 5, fw, fh, radius), 0, 0, 12, hex(0x8a4f2a), 0.4);
    roundedRectPath(cr, x, y, fw, fh, radius);
    fillLinear(cr, 0, y, 0, y + fh, {{0, hex(0xe2a66c)}, {1, hex(0xc6844d)}});
    strokePath(cr, hex(0x9c5f33), 2.2);
    const double rim = 12, ix = x + rim, iy = y + rim, iw = fw - 2 * rim, ih = fh - 2 * rim, ir = radius - 10;
    roundedRectPath(cr, ix, iy, iw, ih, ir);
    fillLinear(cr, 0, iy, 0, iy + ih, {{0, hex(0xfffbf3)}, {1, hex(0xfff3e2)}});
    // fillLinear keeps the path, so a stroke can follow it directly; no stroke follows here, so
    // the leftover path is dropped first.
    cairo_new_path(cr);
    insetShadow(cr, ix, iy, iw, ih, ir, 3, 8, hex(0x8a4f2a), 0.4);
    roundedRectPath(cr, ix + 6, iy + 6, iw - 12, ih - 12, ir - 6);
    strokePath(cr, hex(0xf2c9a6), 1.6);
    // The highlight starts and ends one radius in from the sides, so it stays on the straight part
    // of the top edge.
    cairo_move_to(cr, x + radius, y + 3);
    cairo_line_to(cr, x + fw - radius, y + 3);
    strokePath(cr, kWhite, 2, 0.5);
}

// ---- heading plate: a cream plaque on a pink ribbon ----
void drawHeadingPlate(cairo_t* cr, double w, double h) {
    const double cy = h / 2 - 3;
    const Rgb ribbon = hex(0xff8fa6), ribbonInk = hex(0xc44866);
    // Each pass draws one ribbon end, with side flipping the notch so that it always cuts inwards:
    // at w = 520 the left tip goes from 6 to 20 and the right one from 514 to 500.
    for (int side : {-1, 1}) {
        const double edge = side < 0 ? 6 : w - 6, inner = side < 0 ? 70 : w - 70;
        cairo_move_to(cr, inner, cy - 22);
        cairo_line_to(cr, edge, cy - 22);
        cairo_line_to(cr, edge + side * -14, cy);
        cairo_line_to(cr, edge, cy + 22);
        cairo_line_to(cr, inner, cy + 22);
        cairo_close_path(cr);
        fillLinear(cr, 0, cy - 22, 0, cy + 22, {{0, hex(0xffb3c2)}, {1, hex(0xf06f8c)}});
        strokePath(cr, ribbonInk, 2);
    }
    // The plaque is drawn after the ribbon and starts at x 44, so it hides the ribbon's inner ends
    // at 70 and w - 70.
    const double px = 44, pw = w - 88, py = 8, ph = h - 24;
    softShadow(cr, roundedRect(px, py + 4, pw, ph, ph / 2), 0, 0, 10, hex(0x9a5a5a), 0.35);
    roundedRectPath(cr, px, py, pw, ph, ph / 2);
    setColour(cr, ribbon);
    cairo_fill(cr);
    // The cream pill is 5 units smaller on each side, which leaves the pink one showing as a rim.
    roundedRectPath(cr, px + 5, py + 5, pw - 10, ph - 10, (ph - 10) / 2);
    fillLinear(cr, 0, py, 0, py + ph, {{0, hex(0xfffbf3)}, {1, hex(0xfff0dc)}});
    cairo_new_path(cr);
    roundedRectPath(cr, px + 11, py + 11, pw - 22, ph - 22, (ph - 22) / 2);
    setDash(cr, 6, 6);
    strokePath(cr, hex(0xffb8c8), 1.6);
    // The dash pattern stays set on the cairo context, so it is cleared before the solid outline.
    setDash(cr, 0, 0);
    roundedRectPath(cr, px, py, pw, ph, ph / 2);
    strokePath(cr, ribbonInk, 2);
    roundedRectPath(cr, px + 24, py + 7, pw - 48, ph * 0.22, ph * 0.11);
    setColour(cr, kWhite, 0.7);
    cairo_fill(cr);
}

// ---- entry plate: a grey-white card with a scalloped top band ----
void drawEntryPlate(cairo_t* cr, double w, double h) {
    const double x = 4, y = 3, cw = w - 8, ch = h - 9, radius = 20;
    softShadow(cr, roundedRect(x, y + 2, cw, ch, radius), 0, 0, 8, hex(0x606060), 0.35);
    roundedRectPath(cr, x, y, cw, ch, radius);
    fillLinear(cr, 0, y, 0, y + ch, {{0, kWhite}, {0.7, hex(0xf6f6f6)}, {1, hex(0xe4e4e4)}});
    strokePath(cr, hex(0xcfcfcf), 1.5);
    // Clipping keeps the outermost arcs from crossing the card's rounded corners. The save and
    // restore pair is needed because a cairo clip can otherwise only shrink.
    cairo_save(cr);
    roundedRectPath(cr, x, y, cw, ch, radius);
    cairo_clip(cr);
    // The arcs are upper half circles of radius 8 set 16 apart, so neighbours just touch: at w =
    // 120 the centres run from 12 to 108, and the seven arcs fill the card's width from 4 to 116.
    for (double sx = x + 8; sx < x + cw; sx += 16) {
        cairo_new_path(cr);
        cairo_arc(cr, sx, y + ch - 6, 8, kPi, 2 * kPi);
        strokePath(cr, hex(0xdedede), 2);
    }
    cairo_restore(cr);
    roundedRectPath(cr, x + 5, y + 5, cw - 10, ch - 10, radius - 5);
    strokePath(cr, kWhite, 1.8, 0.9);
}

// ---- entry table: a little geta board under the piece ----
void drawEntryTable(cairo_t* cr, double w, double h) {
    softSpot(cr, w / 2, h - 4, w / 2 - 4, 4, hex(0x505050), 0.3);
    // The feet come before the board so that it covers their tops: at h = 28 they start at 12.6,
    // while the board reaches down to 17.
    for (double fx : {w * 0.22, w * 0.78}) {
        roundedRectPath(cr, fx - 7, h * 0.45, 14, h * 0.45, 3);
        setColour(cr, hex(0xbdbdbd));
        cairo_fill(cr);
    }
    roundedRectPath(cr, 3, 3, w - 6, h * 0.5, 6);
    fillLinear(cr, 0, 3, 0, 3 + h * 0.5, {{0, kWhite}, {1, hex(0xe2e2e2)}});
    strokePath(cr, hex(0xb5b5b5), 1.3);
    cairo_move_to(cr, 10, 6);
    cairo_line_to(cr, w - 10, 6);
    strokePath(cr, kWhite, 1.6, 0.9);
}

// ---- popup back: a round glow with a scalloped rim ----
void drawPopupBack(cairo_t* cr, double w, double h) {
    // The radius comes from the width alone, so the picture has to be square. The 14 units taken
    // off are the scallops' radius, which lets them reach exactly to the edge.
    const double cx = w / 2, cy = h / 2, r = w / 2 - 14;
    softSpot(cr, cx, cy, w / 2, h / 2, kWhite, 0.5);
    cairo_new_path(cr);
    constexpr int kScallops = 24;
    for (int i = 0; i < kScallops; ++i) {
        const double a = i * 2 * kPi / kScallops;
        // Without a new sub-path, cairo would join each circle to the previous one with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + r * std::cos(a), cy + r * std::sin(a), 14, 0, 2 * kPi);
    }
    // The disc joins the scallops in one path and one fill. All the circles run the same way
    // round, so under cairo's default winding rule the overlaps stay solid.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setColour(cr, hex(0xe6e6e6));
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 4, r - 4);
    // The gradient starts up and left of the centre, at about (109, 102) for a 300 unit picture,
    // so the disc looks lit from that side.
    fillRadialOffset(cr, cx - r * 0.3, cy - r * 0.35, 0, cx, cy, r, {{0, kWhite}, {0.8, hex(0xf6f6f6)}, {1, hex(0xe0e0e0)}});
    cairo_new_path(cr);
    ellipsePath(cr, cx, cy, r - 16, r - 16);
    setDash(cr, 3, 9);
    strokePath(cr, hex(0xd0d0d0), 2.4);
    setDash(cr, 0, 0);
}

// ---- popup band: a ribbon with folded ends under the name ----
void drawPopupBand(cairo_t* cr, double w, double h) {
    const double top = 10, bottom = h - 14, fold = 12;
    // The tails hang 12 units lower than the band and reach 16 units under it, so the band drawn
    // later hides their inner ends and they seem to fold behind it.
    for (int side : {-1, 1}) {
        const double outer = side < 0 ? 4 : w - 4, inner = side < 0 ? 46 : w - 46;
        cairo_move_to(cr, inner, top + fold);
        cairo_line_to(cr, outer, top + fold);
        cairo_line_to(cr, outer - side * 14, (top + bottom) / 2 + fold / 2);
        cairo_line_to(cr, outer, bottom + fold);
        cairo_line_to(cr, inner, bottom + fold);
        cairo_close_path(cr);
        setColour(cr, hex(0xc8c8c8));
        cairo_fill(cr);
    }
    softShadow(cr, roundedRect(30, top + 3, w - 60, bottom - top, 10), 0, 0, 6, hex(0x505050), 0.3);
    roundedRectPath(cr, 30, top, w - 60, bottom - top, 10);
    fillLinear(cr, 0, top, 0, bottom, {{0, kWhite}, {1, hex(0xe8e8e8)}});
    strokePath(cr, hex(0xbdbdbd), 1.5);
    cairo_move_to(cr, 44, top + 6);
    cairo_line_to(cr, w - 44, top + 6);
    strokePath(cr, kWhite, 2.5, 0.9);
    cairo_move_to(cr, 40, bottom - 6);
    cairo_line_to(cr, w - 40, bottom - 6);
    setDash(cr, 5, 5);
    strokePath(cr, hex(0xd4d4d4), 1.5);
    setDash(cr, 0, 0);
}

}  // namespace

const std::vector<SlicedFrame>& bookSlicedFrames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The 48 is the border that drawBookFrame's corners must fit in.
    static const std::vector<SlicedFrame> frames = {
        {"book/frame.png", 120, 120, 48, drawBookFrame},
    };
    return frames;
}

// The sliced frame goes first, then the pictures drawn at one fixed size. allPictures keeps this
// order.
PictureList bookPictures() {
    PictureList pictures;
    addSlicedFrames(pictures, bookSlicedFrames());
    pictures.push_back(logicalPicture("book/heading_plate.png", 520, 100, drawHeadingPlate));
    pictures.push_back(logicalPicture("book/entry_plate.png", 120, 132, drawEntryPlate));
    pictures.push_back(logicalPicture("book/entry_table.png", 104, 28, drawEntryTable));
    pictures.push_back(logicalPicture("book/popup_back.png", 300, 300, drawPopupBack));
    pictures.push_back(logicalPicture("book/popup_band.png", 360, 72, drawPopupBand));
    return pictures;
}

}  // namespace artgen
