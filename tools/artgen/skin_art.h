// The skins: one outfit each, drawn where it sits on the grown pet's canvas.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

constexpr int kSkinCount = 20;

// "pet/skin_NN.png" for every skin, in list order.
PictureList skinPictures();

}  // namespace artgen
