// The pet's shared canvas: where its body, face, ears and tail sit, so that the body, every
// part and every skin drawn on the same 400x400 canvas line up without offsets.
#pragma once

#include <cairo.h>

#include "tools/artgen/colour.h"

namespace artgen::pet {

constexpr int kCanvas = 400;  // logical, square

struct Point {
    double x, y;
};

// The feet: the pivot of the pet's scaling, bounces and turns.
constexpr Point kGround{200, 360};
// The grown body (level 2 on) spans these; its head top is the middle of its upper rim.
constexpr double kBodyLeft = 70, kBodyRight = 330, kHeadTopY = 176;

constexpr Point kLeftEarPivot{164, 190};
constexpr Point kRightEarPivot{236, 190};
constexpr Point kTailPivot{318, 312};

// Middle of the whole grown figure, ears included: the level-up burst centres here.
constexpr Point kLevelUpCentre{200, 208};

constexpr Point kLeftEye{163, 270};
constexpr Point kRightEye{237, 270};
constexpr double kEyeRx = 12, kEyeRy = 15;
constexpr Point kMouth{200, 293};
constexpr Point kLeftCheek{132, 298};
constexpr Point kRightCheek{268, 298};

const Rgb kEyeInk = hex(0x3a2424);
const Rgb kMouthInk = hex(0x5a3530);
const Rgb kRice = hex(0xfdf9f3);
const Rgb kBlush = hex(0xff8fa6);
constexpr double kOutline = 6;

// Outline of the grown body.
void grownBodyPath(cairo_t* cr);
// Outline of an ear standing up from its pivot, tilted outwards by its side (−1 left, +1 right).
void earPath(cairo_t* cr, int side);

// A rice-coloured patch over a face feature, so a variant drawn on it replaces what is below.
void ricePatch(cairo_t* cr, double cx, double cy, double rx, double ry);

}  // namespace artgen::pet
