// Larger illustrations: the app icons of the maker's other two games and the hopping
// Bobblepip of the loading screen.
#pragma once

#include <vector>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/picture.h"

namespace artgen {

// The loading bunny borrows a piece, hence the kinds.
PictureList showcasePictures(const std::vector<KindRow>& kinds);

}  // namespace artgen
