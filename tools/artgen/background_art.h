// The pet room's backgrounds: twelve pastel scenes, one unlocked a day.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

constexpr int kBackgroundCount = 12;
constexpr int kBackgroundWidth = 720;  // logical, and pixels: backgrounds are written at 1x
constexpr int kBackgroundHeight = 1280;

// "bg/bg_NN.png" for every background, in list order.
PictureList backgroundPictures();

}  // namespace artgen
