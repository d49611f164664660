// Frame drawings in logical units. Corners and their shadows end inside the border; the
// middle rows and columns hold only what looks right stretched (flat rims, gradients
// running across the stretch).
#include "tools/artgen/frame_art.h"

#include "tools/artgen/paint.h"

namespace artgen {

namespace {


// ---- panel: cream sheet in a caramel rim ----
void drawPanel(cairo_t* cr, double w, double h) {
    // At 200 by 200 the sheet spans x 8 to 192 and y 6 to 186, leaving 14 units below for the
    // shadow. The corners end at 8 + 32 = 40, inside the 48 border.
    const double x = 8, y = 6, pw = w - 16, ph = h - 20, radius = 32;
    softShadow(cr, roundedRect(x, y + 5, pw, ph, radius), 0, 0, 14, hex(0x9a5a3a), 0.35);
    roundedRectPath(cr, x, y, pw, ph, radius);
    fillLinear(cr, 0, y, 0, y + ph, {{0, hex(0xf8c9a0)}, {1, hex(0xe89a68)}});
    strokePath(cr, hex(0xb8643a), 2.0);
    const double rim = 9;
    // The inner sheet's corner starts 9 units further in but has a radius 8 smaller, so it ends at
    // 41 and also stays within the border.
    const double ix = x + rim, iy = y + rim, iw = pw - 2 * rim, ih = ph - 2 * rim, ir = radius - 8;
    roundedRectPath(cr, ix, iy, iw, ih, ir);
    fillLinear(cr, 0, iy, 0, iy + ih, {{0, hex(0xfffbf3)}, {1, hex(0xfff0dc)}});
    cairo_new_path(cr);
    insetShadow(cr, ix, iy, iw, ih, ir, 3, 8, hex(0xb8643a), 0.35);
    roundedRectPath(cr, ix + 6, iy + 6, iw - 12, ih - 12, ir - 6);
    strokePath(cr, hex(0xf4c9a6), 1.5, 0.8);
    cairo_move_to(cr, x + radius, y + 2.5);
    cairo_line_to(cr, x + pw - radius, y + 2.5);
    strokePath(cr, kWhite, 2.0, 0.55);
}

// ---- buttons: a raised pill with a lip underneath and a gloss band ----
struct ButtonLook {
    // The two button styles fill this struct by position, so a field added or moved here shifts
    // the colours in both lists.
    Rgb lip;
    Rgb rim;
    Rgb faceTop, faceMiddle, faceBottom;
    Rgb outline;
    // Opacity at the top of the gloss band; it fades to 0.35 of this, for example from 0.8 to
    // 0.28.
    double glossAlpha;
    Rgb shadow;
};

void drawButton(cairo_t* cr, double w, double h, const ButtonLook& look) {
    // The 16 units taken off the height leave room under the pill for the lip and the shadow. The
    // corners end at 5 + 28 = 33, inside the 36 border.
    const double x = 5, y = 4, bw = w - 10, bh = h - 16, radius = 28;
    softShadow(cr, roundedRect(x, y + 6, bw, bh, radius), 0, 0, 10, look.shadow, 0.35);
    // The lip is the same pill moved down by 5, so once the rim and face cover it only a strip
    // along the bottom shows.
    roundedRectPath(cr, x, y + 5, bw, bh, radius);
    setColour(cr, look.lip);
    cairo_fill(cr);
    roundedRectPath(cr, x, y, bw, bh, radius);
    setColour(cr, look.rim);
    cairo_fill(cr);
    const double inset = 3;
    roundedRectPath(cr, x + inset, y + inset, bw - 2 * inset, bh - 2 * inset, radius - inset);
    fillLinear(cr, 0, y, 0, y + bh, {{0, look.faceTop}, {0.55, look.faceMiddle}, {1, look.faceBottom}});
    cairo_new_path(cr);
    // The gloss band's radius is half its height, which rounds its ends fully; at h = 80 it is
    // about 23 high.
    roundedRectPath(cr, x + 12, y + 6, bw - 24, bh * 0.36, bh * 0.18);
    fillLinear(cr, 0, y + 6, 0, y + 6 + bh * 0.36, {{0, kWhite, look.glossAlpha}, {1, kWhite, look.glossAlpha * 0.35}});
    cairo_new_path(cr);
    // The outline is 5 units taller than the pill so that it goes round the lip as well.
    roundedRectPath(cr, x, y, bw, bh + 5, radius);
    strokePath(cr, look.outline, 1.6, 0.8);
}

void drawSecondaryButton(cairo_t* cr, double w, double h) {
    drawButton(cr, w, h,
               {hex(0xdcae86), kWhite, hex(0xfffdf8), hex(0xfff6ea), hex(0xfbe8d2), hex(0xc08a62), 0.8,
                hex(0x9a6a50)});
}

void drawPrimaryButton(cairo_t* cr, double w, double h) {
    drawButton(cr, w, h,
               {hex(0xd9617c), kWhite, hex(0xffb3c2), hex(0xff8fa6), hex(0xf06f8c), hex(0xc44866), 0.6,
                hex(0x9a4a5a)});
}

// ---- text field: a white well pressed into the panel ----
void drawInputField(cairo_t* cr, double w, double h) {
    const double x = 4, y = 4, fw = w - 8, fh = h - 12, radius = 20;
    // This white copy sits 2 units lower, so it shows only as a light edge under the field.
    roundedRectPath(cr, x, y + 2, fw, fh, radius);
    setColour(cr, kWhite, 0.9);
    cairo_fill(cr);
    roundedRectPath(cr, x, y, fw, fh, radius);
    setColour(cr, hex(0xe6cdb4));
    cairo_fill(cr);
    const double rim = 2.5;
    // The well is filled over the tan shape and leaves 2.5 units of it as the rim. The inset
    // shadow has to come after this fill, or the white would cover it.
    roundedRectPath(cr, x + rim, y + rim, fw - 2 * rim, fh - 2 * rim, radius - rim);
    setColour(cr, kWhite);
    cairo_fill(cr);
    insetShadow(cr, x + rim, y + rim, fw - 2 * rim, fh - 2 * rim, radius - rim, 3, 8, hex(0xa0704a), 0.4);
}

// ---- slider: an inset groove and the pink fill that runs along it ----
void drawSliderTrack(cairo_t* cr, double w, double h) {
    // At h = 24 the radius is 10 and the round ends stop at 11, just inside the 12 border.
    const double x = 1, y = 2, tw = w - 2, th = h - 4, radius = th / 2;
    roundedRectPath(cr, x, y + 1, tw, th, radius);
    setColour(cr, kWhite, 0.8);
    cairo_fill(cr);
    roundedRectPath(cr, x, y, tw, th, radius);
    fillLinear(cr, 0, y, 0, y + th, {{0, hex(0xe2c6ac)}, {1, hex(0xf4e6d6)}});
    cairo_new_path(cr);
    insetShadow(cr, x, y, tw, th, radius, 2, 6, hex(0x8a5a3a), 0.45);
    roundedRectPath(cr, x, y, tw, th, radius);
    strokePath(cr, hex(0xcfa886), 1.2);
}

void drawSliderFill(cairo_t* cr, double w, double h) {
    // The same margins as the track, so at equal size the fill covers the groove exactly.
    const double x = 1, y = 2, fw = w - 2, fh = h - 4, radius = fh / 2;
    roundedRectPath(cr, x, y, fw, fh, radius);
    fillLinear(cr, 0, y, 0, y + fh, {{0, hex(0xffb8c6)}, {0.5, hex(0xff8fa6)}, {1, hex(0xe8658a)}});
    strokePath(cr, hex(0xc44866), 1.2);
    cairo_move_to(cr, x + 8, y + 5);
    cairo_line_to(cr, x + fw - 8, y + 5);
    strokePath(cr, kWhite, 3, 0.6);
}

// ---- slider knob: a round rice ball with a sleepy smile ----
void drawSliderKnob(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 - 1.5, r = w / 2 - 6;
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 3.5, r, r * 0.96); }, 0, 0, 8, kInk, 0.45);
    ellipsePath(cr, cx, cy, r, r * 0.96);
    fillRadialOffset(cr, cx - r * 0.35, cy - r * 0.4, 1, cx, cy, r, {{0, kWhite}, {0.6, hex(0xfdf8f1)}, {1, hex(0xe8d8c6)}});
    cairo_save(cr);
    // The clip keeps the outline as the current path, so it is dropped before the grains are
    // added.
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Each row holds a grain's offset from the centre and its tilt.
    const double grains[][3] = {{-12, 6, 30}, {11, 9, -25}, {-4, 14, 8}, {13, -4, 60}};
    for (const auto& g : grains) {
        ellipsePath(cr, cx + g[0], cy + g[1], 2.4, 1.2, g[2]);
        setColour(cr, kWhite);
        cairo_fill_preserve(cr);
        strokePath(cr, hex(0xd9c7b5), 0.7);
    }
    cairo_restore(cr);
    // The grains have replaced the path, so the outline is built again and stroked outside the
    // clip at full width.
    ellipsePath(cr, cx, cy, r, r * 0.96);
    strokePath(cr, kInk, 2.0);
    softSpot(cr, cx - 10, cy + 4, 4, 2.4, hex(0xff8fa6), 0.6);
    softSpot(cr, cx + 10, cy + 4, 4, 2.4, hex(0xff8fa6), 0.6);
    for (double ex : {cx - 6, cx + 6}) {
        cairo_new_path(cr);
        // Cairo's angles grow clockwise on a y-down page, so this range passes over the top and
        // gives an arched, closed eye.
        cairo_arc(cr, ex, cy - 1, 2.4, kPi * 1.1, kPi * 1.9);
        strokePath(cr, hex(0x3a2424), 1.6);
    }
    cairo_move_to(cr, cx - 2.2, cy + 3);
    // The two curves meet at (cx, cy + 3.6), between their dips, which makes the mouth a small w.
    cairo_curve_to(cr, cx - 1.6, cy + 5, cx - 0.4, cy + 5, cx, cy + 3.6);
    cairo_curve_to(cr, cx + 0.4, cy + 5, cx + 1.6, cy + 5, cx + 2.2, cy + 3);
    strokePath(cr, hex(0x5a3530), 1.1);
    softSpot(cr, cx - r * 0.4, cy - r * 0.45, 5, 3.5, kWhite, 0.9);
}

// ---- menu bar: a cream shelf along the bottom of the screen ----
void drawTabBar(cairo_t* cr, double w, double h) {
    const double top = 18, radius = 40;
    // The shape is made taller than the picture so that its lower corners fall outside: at h = 130
    // it runs from 18 to 188, and only the top corners look round.
    auto bar = [=](cairo_t* c) { roundedRectPath(c, 0, top, w, h + radius, radius); };
    softShadow(cr, bar, 0, -3, 18, hex(0x9a6a50), 0.3);
    bar(cr);
    fillLinear(cr, 0, top, 0, h, {{0, hex(0xfffaf2)}, {1, hex(0xffeedd)}});
    cairo_new_path(cr);
    cairo_save(cr);
    bar(cr);
    cairo_clip(cr);
    bar(cr);
    // The stroke is centred on the edge and the clip removes its outer half, so 4 of the 8 units
    // show as an inner rim.
    strokePath(cr, hex(0xf2b98e), 8);
    roundedRectPath(cr, 12, top + 12, w - 24, h + radius, radius - 12);
    setDash(cr, 7, 7);
    strokePath(cr, hex(0xf3c9b0), 1.8, 0.9);
    setDash(cr, 0, 0);
    cairo_restore(cr);
    cairo_move_to(cr, radius, top + 6);
    cairo_line_to(cr, w - radius, top + 6);
    strokePath(cr, kWhite, 2.2, 0.7);
    // The thin outline comes after the restore, so the clip does not halve it, and after the wide
    // rim, which would cover its inner half.
    bar(cr);
    strokePath(cr, hex(0xd9956a), 1.5);
}

void drawShade(cairo_t* cr, double, double) {
    // Painting fills the whole surface without a path, so the size is not needed.
    setColour(cr, kWhite);
    cairo_paint(cr);
}

}  // namespace

const std::vector<SlicedFrame>& slicedFrames() {
    // Each row gives path, width, height, border and drawing function. The border must hold the
    // rounded corners. The slider rows are 24 high with a border of 12, which leaves no middle
    // row, so only their width has a part to stretch.
    static const std::vector<SlicedFrame> frames = {
        {"ui/panel.png", 200, 200, 48, drawPanel},
        {"ui/button.png", 160, 80, 36, drawSecondaryButton},
        {"ui/button_primary.png", 160, 80, 36, drawPrimaryButton},
        {"ui/input_field.png", 160, 70, 28, drawInputField},
        {"ui/slider_track.png", 400, 24, 12, drawSliderTrack},
        {"ui/slider_fill.png", 400, 24, 12, drawSliderFill},
    };
    return frames;
}

// Appends behind what the list already holds, so bookPictures can use it too. The border is not
// passed on; it is read from the frame lists.
void addSlicedFrames(PictureList& pictures, const std::vector<SlicedFrame>& frames) {
    for (const SlicedFrame& frame : frames)
        pictures.push_back(logicalPicture(frame.path, frame.width, frame.height, frame.draw));
}

PictureList framePictures() {
    PictureList pictures;
    addSlicedFrames(pictures, slicedFrames());
    // These three are drawn at one fixed size, so they have no border and stay out of
    // slicedFrames.
    pictures.push_back(logicalPicture("ui/slider_knob.png", 56, 56, drawSliderKnob));
    pictures.push_back(logicalPicture("ui/tab_bar.png", 720, 130, drawTabBar));
    pictures.push_back(logicalPicture("ui/shade.png", 8, 8, drawShade));
    return pictures;
}

}  // namespace artgen
