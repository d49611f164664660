// Grain drawings in logical units: one upright grain centred on its canvas, richer and
// shinier with every tier, so the better grains stand out in the room.
#include "tools/artgen/grain_art.h"

#include <array>
#include <cmath>
#include <string>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {


// One tier's palette and extras. The first three colours feed the plain radial fill, so they go
// unused when metal or rainbow is set, while ink outlines the grain in each case.
struct GrainLook {
    Rgb light, mid, shade, ink;
    // Null means no metal fill. When set it takes precedence over rainbow.
    const Metal* metal;  // polished grains
    bool rainbow;
    // At most 4, because drawGrain has four star positions and indexes them without a check.
    int stars;
    double glow;  // halo strength behind the grain
    Rgb glowColour;
};

// Indexed by tier, so row order is tier order. Raising kGrainTierCount without adding a row still
// compiles and leaves the new tier zero-initialised: black, with no stars and no glow.
const std::array<GrainLook, kGrainTierCount> kLooks = {{
    {kWhite, hex(0xfbf6ee), hex(0xe6d8c8), hex(0xa89888), nullptr, false, 0, 0, kWhite},
    {hex(0xfff2f5), hex(0xffc4d4), hex(0xff94b0), hex(0xd0587a), nullptr, false, 1, 0, kWhite},
    {hex(0xf0fff0), hex(0xbdecc4), hex(0x7ccc90), hex(0x3f8a52), nullptr, false, 1, 0.35, hex(0xc8f5c8)},
    {kWhite, kWhite, kWhite, kSilver.ink, &kSilver, false, 2, 0.5, hex(0xdde8ff)},
    {kWhite, kWhite, kWhite, kGold.ink, &kGold, false, 3, 0.6, hex(0xffe88a)},
    {kWhite, kWhite, kWhite, hex(0x8a5ac0), nullptr, true, 4, 0.8, hex(0xffd6f4)},
}};

void grainPath(cairo_t* cr, double cx, double cy) {
    cairo_move_to(cr, cx, cy - 31);
    cairo_curve_to(cr, cx + 16, cy - 31, cx + 21, cy - 10, cx + 20, cy + 6);
    cairo_curve_to(cr, cx + 19, cy + 22, cx + 10, cy + 31, cx, cy + 31);
    cairo_curve_to(cr, cx - 10, cy + 31, cx - 19, cy + 22, cx - 20, cy + 6);
    cairo_curve_to(cr, cx - 21, cy - 10, cx - 16, cy - 31, cx, cy - 31);
    cairo_close_path(cr);
}

// Spreads six colours corner to corner at 0, 0.2, 0.4 and so on to 1. The path is preserved
// because drawGrain outlines it afterwards.
void fillRainbow(cairo_t* cr, double cx, double cy) {
    const Rgb colours[] = {hex(0xffb3c6), hex(0xffe0a0), hex(0xfff6b0), hex(0xc4f0c0), hex(0xb8dcff), hex(0xdcc8ff)};
    cairo_pattern_t* pattern = cairo_pattern_create_linear(cx - 20, cy - 31, cx + 20, cy + 31);
    for (int i = 0; i < 6; ++i) {
        cairo_pattern_add_color_stop_rgb(pattern, i / 5.0, colours[i].r, colours[i].g, colours[i].b);
    }
    // The context takes its own reference to the pattern, so it can be destroyed right after the
    // fill.
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

void twinkle(cairo_t* cr, double x, double y, double r) {
    starPath(cr, x, y, r, r * 0.27, 4);
    fillRadial(cr, x, y, 0, r, {{0, kWhite}, {0.5, hex(0xfff4b8)}, {1, hex(0xffc83a)}});
    strokePath(cr, hex(0xe0a020), 0.9);
}

void drawGrain(cairo_t* cr, double w, double h, const GrainLook& look) {
    const double cx = w / 2, cy = h / 2;
    if (look.glow > 0) softSpot(cr, cx, cy, 44, 46, look.glowColour, look.glow);
    // The 3 unit drop is built into the shadow's path, hence the zero offsets.
    softShadow(cr, [=](cairo_t* c) { grainPath(c, cx, cy + 3); }, 0, 0, 6, hex(0x6e4a3f), 0.3);
    grainPath(cr, cx, cy);
    if (look.metal) fillMetal(cr, *look.metal, cy - 31, cy + 31);
    else if (look.rainbow) fillRainbow(cr, cx, cy);
    else fillRadialOffset(cr, cx - 7, cy - 12, 1, cx, cy, 34, {{0, look.light}, {0.55, look.mid}, {1, look.shade}});
    strokePath(cr, look.ink, 2.6);
    // The germ's little dent near the foot, and the gloss down the left side.
    cairo_move_to(cr, cx + 5, cy + 22);
    cairo_curve_to(cr, cx + 9, cy + 20, cx + 12, cy + 16, cx + 13, cy + 11);
    strokePath(cr, look.ink, 1.8, 0.6);
    cairo_move_to(cr, cx - 10, cy - 18);
    cairo_curve_to(cr, cx - 14, cy - 8, cx - 14, cy + 4, cx - 11, cy + 12);
    strokePath(cr, kWhite, 4.5, 0.85);
    softSpot(cr, cx - 4, cy - 20, 5, 4, kWhite, 0.9);
    // Taken in order: one star sits at the upper right, and a fourth completes the ring at the
    // upper left.
    const double spots[][3] = {{cx + 22, cy - 26, 9}, {cx - 24, cy + 20, 7}, {cx + 26, cy + 16, 6}, {cx - 22, cy - 28, 6}};
    for (int i = 0; i < look.stars; ++i) twinkle(cr, spots[i][0], spots[i][1], spots[i][2]);
}

}  // namespace

// A negative tier becomes a huge size_t, so at() throws std::out_of_range for it just as for one
// that is too large.
void drawGrainTier(cairo_t* cr, double w, double h, int tier) { drawGrain(cr, w, h, kLooks.at(static_cast<size_t>(tier))); }

PictureList grainPictures() {
    PictureList pictures;
    for (int tier = 0; tier < kGrainTierCount; ++tier) {
        // The tier is captured by value, so a drawing made after the loop has moved on still gets
        // its own number.
        pictures.push_back(logicalPicture("pet/grain_tier_" + std::to_string(tier) + ".png", 96, 96,
                                          [tier](cairo_t* cr, double w, double h) { drawGrainTier(cr, w, h, tier); }));
    }
    return pictures;
}

}  // namespace artgen
