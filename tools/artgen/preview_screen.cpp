// Preview composition: tinting, nine-slice and labels.
#include "tools/artgen/preview_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tools/artgen/font_faces.h"
#include "tools/artgen/picture.h"

namespace artgen {

namespace {

// Loads generated pictures and paints them at a given place, size and tint. Plain drawing takes a
// resized copy from scaledImage, which gets the full-size surface from image; nine-slicing uses
// the full-size surface directly, because its regions stretch by different amounts. Both send
// tinted content through tintPushedGroup, which needs an open cairo group and leaves its result as
// the source for the caller to paint. The two maps own the surfaces, so the pointers handed out
// are borrowed and last as long as the PreviewScreen.
std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> loadPng(const std::filesystem::path& file) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    // Cairo reports a failed read through the surface's status, not through a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return surface;
}

// Paints the source rectangle (pixels) of an image into the target rectangle (user units).
void paintRegion(cairo_t* cr, cairo_surface_t* image, double sx, double sy, double sw, double sh, double dx,
                 double dy, double dw, double dh) {
    // Empty strips occur with a border of 0, and negative ones when the target is narrower than
    // two borders. Skipping them also avoids dividing by zero in the scale.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, image, -sx, -sy);
    // Repeats the edge pixels outward, so filtering does not fade the image's rim into
    // transparency. It acts on the current source, so it has to follow the call that sets it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// White changes nothing when multiplied, so such pictures can skip the group.
bool isTint(const Rgb& tint) { return tint.r < 1 || tint.g < 1 || tint.b < 1; }

}  // namespace

cairo_surface_t* PreviewScreen::image(const std::string& path) {
    auto found = images_.find(path);
    // A failed load throws before anything is inserted. Later insertions do not move map entries,
    // so pointers returned earlier stay valid.
    if (found == images_.end()) found = images_.emplace(path, loadPng(assetDir_ / path)).first;
    return found->second.get();
}

cairo_surface_t* PreviewScreen::scaledImage(const std::string& path, int width, int height) {
    const auto key = std::make_tuple(path, width, height);
    auto found = scaled_.find(key);
    if (found == scaled_.end()) {
        cairo_surface_t* picture = image(path);
        SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
        cairo_t* cr = cairo_create(copy.get());
        cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(picture),
                    static_cast<double>(height) / cairo_image_surface_get_height(picture));
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        found = scaled_.emplace(key, std::move(copy)).first;
    }
    return found->second.get();
}

void PreviewScreen::draw(const std::string& path, double x, double y, double w, double h, const Rgb& tint,
                         double alpha) {
    // Whole pixels make the cache key, with at least one so that a copy can exist.
    const int width = std::max(1, static_cast<int>(std::lround(w)));
    const int height = std::max(1, static_cast<int>(std::lround(h)));
    cairo_surface_t* picture = scaledImage(path, width, height);
    const double pw = width, ph = height;
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    // Makes up for the rounding: a width of 100.4 uses a 100 pixel copy stretched by 1.004.
    cairo_scale(cr_, w / pw, h / ph);
    // Keeps the group as small as the picture.
    cairo_rectangle(cr_, 0, 0, pw, ph);
    cairo_clip(cr_);
    if (isTint(tint)) {
        cairo_push_group(cr_);
        cairo_set_source_surface(cr_, picture, 0, 0);
        cairo_paint(cr_);
        tintPushedGroup(tint);
    } else {
        cairo_set_source_surface(cr_, picture, 0, 0);
    }
    // Both branches leave the picture as the source, so alpha is applied once, after any tint.
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

void PreviewScreen::drawTurned(const std::string& path, double cx, double cy, double w, double h, double degrees) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_rotate(cr_, degrees * 3.14159265358979323846 / 180);
    // The origin is now the centre, so starting at minus half the size turns the picture about its
    // middle.
    draw(path, -w / 2, -h / 2, w, h);
    cairo_restore(cr_);
}

void PreviewScreen::tintPushedGroup(const Rgb& tint) {
    cairo_pattern_t* content = cairo_pop_group(cr_);
    cairo_push_group(cr_);
    cairo_set_source(cr_, content);
    cairo_paint(cr_);
    // Multiplying takes a channel of 0.8 under a tint of 0.5 to 0.4, but also lays the tint over
    // transparent areas. The DEST_IN pass below cuts the result back to the content's own alpha.
    cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
    setColour(cr_, tint);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source(cr_, content);
    cairo_paint(cr_);
    // Popping the group also restores the operator that was set before it, so later painting is
    // not affected.
    cairo_pop_group_to_source(cr_);
    cairo_pattern_destroy(content);
}

void PreviewScreen::drawSliced(const std::string& path, double x, double y, double w, double h, int border,
                               const Rgb& tint) {
    // Loaded before the group is pushed, so a failed read leaves no group open on the canvas.
    cairo_surface_t* const picture = image(path);
    if (isTint(tint)) cairo_push_group(cr_);
    const double iw = cairo_image_surface_get_width(picture);
    const double ih = cairo_image_surface_get_height(picture);
    // The border is given in logical units while the source is measured in pixels. Converting it
    // keeps the corners at their natural size; only the middle row and column stretch.
    const double sb = border * kPixelsPerLogical;
    const double srcX[] = {0, sb, iw - sb, iw};
    const double srcY[] = {0, sb, ih - sb, ih};
    const double dstX[] = {x, x + border, x + w - border, x + w};
    const double dstY[] = {y, y + border, y + h - border, y + h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            paintRegion(cr_, picture, srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row],
                        dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
        }
    }
    if (isTint(tint)) {
        tintPushedGroup(tint);
        cairo_paint(cr_);
    }
}

void PreviewScreen::label(const std::string& utf8, double cx, double baseline, double size, const Rgb& colour) {
    cairo_save(cr_);
    cairo_set_font_face(cr_, boldCjkFace(CjkFace::Japanese));
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, utf8.c_str(), &extents);
    cairo_move_to(cr_, cx - extents.x_advance / 2, baseline);
    setColour(cr_, colour);
    cairo_show_text(cr_, utf8.c_str());
    cairo_restore(cr_);
}

std::string PreviewScreen::piece(int kind, int rank) {
    return "pieces/piece_" + std::to_string(kind) + "_" + std::to_string(rank) + ".png";
}

}  // namespace artgen
