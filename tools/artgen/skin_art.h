// The skins: one outfit each, drawn where it sits on the grown pet's canvas.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

constexpr int kSkinCount = 20;

// "pet/skin_NN.png" for every skin, in list order, and "pet/skin_icon_NN.png": the grown
// pet wearing it, for the skin list and the skin popup.
PictureList skinPictures();

}  // namespace artgen
