// The pet's own pictures on its shared canvas: the two bodies, the part slots, the eating
// mouth, the level-up burst and lettering, and its floor shadow.
#pragma once

#include <cairo.h>

#include "tools/artgen/picture.h"

namespace artgen {

// The grown pet with its everyday face (tail, ears, body, eyes, mouth) on the pet canvas,
// layered the way the room draws it.
void drawGrownPet(cairo_t* cr);

PictureList petPictures();

}  // namespace artgen
