// Stretchable interface frames (panels, buttons, text field, slider) and the menu bar.
#pragma once

#include <vector>

#include "tools/artgen/picture.h"

namespace artgen {

// A frame the game draws nine-sliced: the border (logical px, the same on all four sides)
// keeps its size, the middle stretches. Everything that must not smear lies in the border.
struct SlicedFrame {
    const char* path;
    int width;   // logical
    int height;
    int border;
    void (*draw)(cairo_t* cr, double w, double h);
};

const std::vector<SlicedFrame>& slicedFrames();

// Each frame's picture at its logical size.
void addSlicedFrames(PictureList& pictures, const std::vector<SlicedFrame>& frames);

// The sliced frames plus the menu bar, the dimmer, and the slider knob.
PictureList framePictures();

}  // namespace artgen
