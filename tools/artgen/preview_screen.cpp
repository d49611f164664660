// Preview composition: tinting, nine-slice and labels.
#include "tools/artgen/preview_screen.h"

#include <memory>
#include <stdexcept>

#include "tools/artgen/font_faces.h"
#include "tools/artgen/picture.h"

namespace artgen {

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

SurfacePtr loadPng(const std::filesystem::path& file) {
    SurfacePtr surface(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return surface;
}

// Paints the source rectangle (pixels) of an image into the target rectangle (user units).
void paintRegion(cairo_t* cr, cairo_surface_t* image, double sx, double sy, double sw, double sh, double dx,
                 double dy, double dw, double dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, image, -sx, -sy);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void PreviewScreen::draw(const std::string& path, double x, double y, double w, double h, const Rgb& tint,
                         double alpha) {
    const SurfacePtr image = loadPng(assetDir_ / path);
    const double sx = w / cairo_image_surface_get_width(image.get());
    const double sy = h / cairo_image_surface_get_height(image.get());
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, sx, sy);
    // Keeps the group as small as the picture.
    cairo_rectangle(cr_, 0, 0, cairo_image_surface_get_width(image.get()), cairo_image_surface_get_height(image.get()));
    cairo_clip(cr_);
    cairo_push_group(cr_);
    cairo_set_source_surface(cr_, image.get(), 0, 0);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
    setColour(cr_, tint);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr_, image.get(), 0, 0);
    cairo_paint(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

void PreviewScreen::drawSliced(const std::string& path, double x, double y, double w, double h, int border) {
    const SurfacePtr image = loadPng(assetDir_ / path);
    const double iw = cairo_image_surface_get_width(image.get());
    const double ih = cairo_image_surface_get_height(image.get());
    const double sb = border * kPixelsPerLogical;
    const double srcX[] = {0, sb, iw - sb, iw};
    const double srcY[] = {0, sb, ih - sb, ih};
    const double dstX[] = {x, x + border, x + w - border, x + w};
    const double dstY[] = {y, y + border, y + h - border, y + h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            paintRegion(cr_, image.get(), srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row],
                        dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
        }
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
