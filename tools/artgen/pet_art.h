// The pet's own pictures on its shared canvas: the two bodies, the part slots, the eating
// mouth, the level-up burst and lettering, and its floor shadow.
#pragma once

#include "tools/artgen/picture.h"

namespace artgen {

PictureList petPictures();

}  // namespace artgen
