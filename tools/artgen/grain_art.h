// The rice grains the pet is fed with, one picture per grain tier.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

// Tiers 0 to (number of skins) / 5 + 1 can occur.
constexpr int kGrainTierCount = 6;

// "pet/grain_tier_N.png" for every tier.
PictureList grainPictures();

}  // namespace artgen
