// The interface pictures: background, board, cells, buttons, plates, panels and effects.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

// Every "ui/..." picture but the window icon (app_icon_art.h).
PictureList uiPictures();

}  // namespace artgen
