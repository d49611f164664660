// Small interface pictures: menu tab glyphs, round badges, the waiting spinner,
// leaderboard crowns and the empty list slot.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

PictureList iconPictures();

}  // namespace artgen
