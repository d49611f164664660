// Drawing helpers shared by the piece and interface pictures: canvases, paths, gradients,
// soft shadows and glows on top of cairo.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <numbers>

#include "tools/artgen/colour.h"

namespace artgen {

inline constexpr double kPi = std::numbers::pi;

// Owns one transparent ARGB image and its drawing context.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Throws std::runtime_error when the file cannot be written.
    void writePng(const std::filesystem::path& file) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

using PathFn = std::function<void(cairo_t*)>;

struct Stop {
    double offset;
    Rgb colour;
    double alpha = 1.0;
};

void setColour(cairo_t* cr, const Rgb& colour, double alpha = 1.0);

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angleDegrees = 0.0);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double angleDegrees = 0.0);

// Fill the current path with a gradient; the path is kept for a following stroke.
void fillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void fillRadial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops);
void fillRadialOffset(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                      std::initializer_list<Stop> stops);

// Dashed strokes until the next call with on == 0.
void setDash(cairo_t* cr, double on, double off);

// Strokes the current path with round joins and drops it.
void strokePath(cairo_t* cr, const Rgb& colour, double width, double alpha = 1.0);

// A radial blob that fades from colour to nothing: soft highlights, blush, glows.
void softSpot(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& colour, double alpha);

// Gaussian-like blur (three box passes) of an alpha-only (A8) image, in place; shadows only
// need their coverage, and one channel is a quarter of the work.
void blurSurface(cairo_surface_t* surface, int radius);

// Paints a blurred, offset copy of a shape under what is drawn next. The canvas must be
// an image surface with no group pushed; offsets are in user units, blur in device pixels.
void softShadow(cairo_t* cr, const PathFn& shape, double dx, double dy, int blurPixels, const Rgb& colour,
                double alpha);
// The same for anything `paint` draws (fills and strokes); only its coverage counts.
void softShadowOf(cairo_t* cr, const PathFn& paint, double dx, double dy, int blurPixels, const Rgb& colour,
                  double alpha);

// A rounded rectangle as a shape callback, for shadows.
PathFn roundedRect(double x, double y, double w, double h, double radius);

// Shadow cast inwards from the rim of a rounded rectangle, `depth` units downwards.
void insetShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double depth, int blurPixels,
                 const Rgb& colour, double alpha);

// A polished metal: five stops from the lit top to the shaded foot, and the ink of its outline.
struct Metal {
    Rgb stops[5];
    Rgb ink;
};
extern const Metal kGold;
extern const Metal kSilver;
extern const Metal kBronze;
extern const Metal kRoseMetal;

// Glossy metal running top to bottom. The caller owns the returned pattern.
cairo_pattern_t* createMetalPattern(const Metal& metal, double yTop, double yBottom);
cairo_pattern_t* createGoldPattern(double yTop, double yBottom);
// Fills the current path with the metal; the path is kept.
void fillMetal(cairo_t* cr, const Metal& metal, double yTop, double yBottom);
void fillGold(cairo_t* cr, double yTop, double yBottom);

// A torn flake of gold leaf of about the given radius, turned by angle (radians).
void drawGoldLeaf(cairo_t* cr, double x, double y, double size, double angle);

}  // namespace artgen
