// The full list of pictures the generator draws, in manifest order.
#pragma once

#include <vector>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/picture.h"

namespace artgen {

PictureList allPictures(const std::vector<KindRow>& kinds);

}  // namespace artgen
