// The rice grains the pet is fed with, one picture per grain tier.
#pragma once

#include <cairo.h>

#include "tools/artgen/picture.h"

namespace artgen {

// Tiers 0 to (number of skins) / 5 + 1 can occur.
constexpr int kGrainTierCount = 6;

// One grain of the tier, upright and centred in a w x h area (at least 96 x 96 units;
// scale the context for smaller ones).
void drawGrainTier(cairo_t* cr, double w, double h, int tier);

// "pet/grain_tier_N.png" for every tier.
PictureList grainPictures();

}  // namespace artgen
