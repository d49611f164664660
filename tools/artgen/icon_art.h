// Small interface pictures: menu tab glyphs, round badges, the waiting spinner,
// leaderboard crowns, the seal of verified scores and the empty list slot.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

PictureList iconPictures();

}  // namespace artgen
