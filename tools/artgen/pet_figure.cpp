// Outlines of the pet's body and ears on its shared canvas.
#include "tools/artgen/pet_figure.h"

#include <cmath>

#include "tools/artgen/paint.h"

namespace artgen::pet {

namespace {

// Builds the body and ear outlines from the anchors in pet_figure.h and paints the soft patches
// that hide a face feature; the two path functions leave filling and stroking to the caller.
constexpr double kEarTiltDegrees = 12;
constexpr double kEarHalfLength = 66;
constexpr double kEarHalfWidth = 27;

}  // namespace

void grownBodyPath(cairo_t* cr) {
    const double cx = kGround.x, bottom = kGround.y;
    const double left = kBodyLeft, right = kBodyRight, top = kHeadTopY;
    // The widest point, y 288. Control points directly above and below it keep the sides smooth
    // there.
    const double shoulderY = bottom - 72;
    cairo_move_to(cr, cx, bottom);
    cairo_curve_to(cr, cx - 87, bottom, left, bottom - 12, left, shoulderY);
    cairo_curve_to(cr, left, shoulderY - 65, cx - 74, top, cx, top);
    cairo_curve_to(cr, cx + 74, top, right, shoulderY - 65, right, shoulderY);
    cairo_curve_to(cr, right, bottom - 12, cx + 87, bottom, cx, bottom);
    cairo_close_path(cr);
}

void earPath(cairo_t* cr, int side) {
    const Point pivot = side < 0 ? kLeftEarPivot : kRightEarPivot;
    const double tilt = side * kEarTiltDegrees * kPi / 180;
    // The centre lies 60 units from the pivot along the tilt, 6 less than the half length, so the
    // ear's root extends past the pivot into the body.
    const double cx = pivot.x + std::sin(tilt) * (kEarHalfLength - 6);
    const double cy = pivot.y - std::cos(tilt) * (kEarHalfLength - 6);
    ellipsePath(cr, cx, cy, kEarHalfWidth, kEarHalfLength, side * kEarTiltDegrees);
}

void ricePatch(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Scaling a unit circle turns the radial fade into an ellipse; it is opaque to 72 percent of
    // rx and ry.
    cairo_scale(cr, rx, ry);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    fillRadial(cr, 0, 0, 0, 1, {{0, kRice}, {0.72, kRice}, {1, kRice, 0}});
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace artgen::pet
