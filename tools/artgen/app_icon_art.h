// The game's own icon, one drawing at every size: the window's picture and the desktop
// theme's sizes (the web build's manifest takes the 192 and 512 pixel ones too).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/picture.h"

namespace artgen {

// Pixel sizes written as "icons/hicolor/NxN/apps/bobblepip.png".
inline constexpr std::array<int, 10> kAppIconSizes{16, 22, 24, 32, 48, 64, 128, 192, 256, 512};

std::string appIconPath(int pixels);

// "ui/icon.png" and every theme size; the icon borrows a piece, hence the kinds.
PictureList appIconPictures(const std::vector<KindRow>& kinds);

}  // namespace artgen
