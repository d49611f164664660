// Composes generated pictures onto a preview canvas the way the game shows them:
// scaled, tinted by colour modulation, or nine-sliced.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "tools/artgen/colour.h"
#include "tools/artgen/paint.h"

namespace artgen {

class PreviewScreen {
public:
    // Coordinates are logical, one canvas pixel each.
    PreviewScreen(std::filesystem::path assetDir, Canvas& canvas) : assetDir_(std::move(assetDir)), cr_(canvas.cr()) {}

    void draw(const std::string& path, double x, double y, double w, double h, const Rgb& tint = {1, 1, 1},
              double alpha = 1.0);

    // The picture centred on (cx, cy), turned clockwise by `degrees`.
    void drawTurned(const std::string& path, double cx, double cy, double w, double h, double degrees);

    // Stretches the middle and keeps a `border` wide frame, as the renderer's nine-slice does.
    void drawSliced(const std::string& path, double x, double y, double w, double h, int border,
                    const Rgb& tint = {1, 1, 1});

    // A line of text centred on (cx, baseline) in the Japanese face.
    void label(const std::string& utf8, double cx, double baseline, double size, const Rgb& colour);

    static std::string piece(int kind, int rank);

private:
    using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

    // Each picture is read once per screen, and scaled once per size it is shown at: mock
    // screens show the same few pictures many times.
    cairo_surface_t* image(const std::string& path);
    cairo_surface_t* scaledImage(const std::string& path, int width, int height);
    // Takes what was painted since the last push_group and makes it, multiplied by the tint
    // as the game's colour modulation does, the source.
    void tintPushedGroup(const Rgb& tint);

    std::filesystem::path assetDir_;
    cairo_t* cr_;
    std::map<std::string, SurfacePtr> images_;
    std::map<std::tuple<std::string, int, int>, SurfacePtr> scaled_;
};

}  // namespace artgen
