// The interface pictures: background, board, cells, buttons, plates, panels and effects.
#pragma once

#include <vector>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/picture.h"

namespace artgen {

// Every "ui/..." picture; the window icon borrows a piece, hence the kinds.
PictureList uiPictures(const std::vector<KindRow>& kinds);

}  // namespace artgen
