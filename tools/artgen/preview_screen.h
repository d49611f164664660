// Composes generated pictures onto a preview canvas the way the game shows them:
// scaled, tinted by colour modulation, or nine-sliced.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>

#include "tools/artgen/colour.h"
#include "tools/artgen/paint.h"

namespace artgen {

class PreviewScreen {
public:
    // Coordinates are logical, one canvas pixel each.
    PreviewScreen(std::filesystem::path assetDir, Canvas& canvas) : assetDir_(std::move(assetDir)), cr_(canvas.cr()) {}

    void draw(const std::string& path, double x, double y, double w, double h, const Rgb& tint = {1, 1, 1},
              double alpha = 1.0);

    // Stretches the middle and keeps a `border` wide frame, as the renderer's nine-slice does.
    void drawSliced(const std::string& path, double x, double y, double w, double h, int border);

    // A line of text centred on (cx, baseline) in the Japanese face.
    void label(const std::string& utf8, double cx, double baseline, double size, const Rgb& colour);

    static std::string piece(int kind, int rank);

private:
    std::filesystem::path assetDir_;
    cairo_t* cr_;
};

}  // namespace artgen
