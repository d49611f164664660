// The pet room's interface pictures: status and gift panels, experience bar, grain meter
// card, round buttons, list entries and markers, and the speech bubble.
#pragma once

#include <vector>

#include "tools/artgen/frame_art.h"
#include "tools/artgen/picture.h"

namespace artgen {

// The pet room's nine-sliced frames (the speech bubble).
const std::vector<SlicedFrame>& petSlicedFrames();

PictureList petInterfacePictures();

}  // namespace artgen
