// One picture to render: where it goes under the asset folder, its pixel size, how to draw it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/artgen/paint.h"

namespace artgen {

// Pictures are drawn at twice the size the game shows them.
constexpr int kPixelsPerLogical = 2;

struct Picture {
    std::string path;  // relative to the asset folder, '/'-separated
    int width = 0;     // pixels
    int height = 0;
    std::function<void(Canvas&)> draw;
};

using PictureList = std::vector<Picture>;

// Draws in logical units (w, h) on a canvas scaled to pixels.
using LogicalDraw = std::function<void(cairo_t*, double w, double h)>;

Picture logicalPicture(std::string path, int logicalWidth, int logicalHeight, LogicalDraw draw);

}  // namespace artgen
