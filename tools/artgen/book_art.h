// The sushi book's pictures: its page frame, heading plate, entry plates and the sushi
// popup's back and band.
#pragma once

#include <vector>

#include "tools/artgen/frame_art.h"
#include "tools/artgen/picture.h"

namespace artgen {

const std::vector<SlicedFrame>& bookSlicedFrames();

PictureList bookPictures();

}  // namespace artgen
