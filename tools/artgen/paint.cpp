// Drawing helpers on top of cairo.
#include "tools/artgen/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <png.h>

namespace artgen {

namespace {


// Wraps cairo for the picture code: path builders add shapes to the current path, fill helpers
// paint it and keep it, and strokePath paints and clears it. A fill can therefore be followed
// directly by an outline, but a caller that stops at the fill has to clear the path before
// starting another shape. Shadows are recorded, rendered to an alpha-only layer, blurred there and
// painted back through it as a mask. Canvas owns the pixels and converts them for PNG output.
void addStops(cairo_pattern_t* pattern, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.colour.r, s.colour.g, s.colour.b, s.alpha);
    }
}

// Takes over the caller's reference to the pattern. Destroying it here is fine because the context
// holds its own reference while it is the source.
void fillWith(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

// One box-blur pass along a line of alpha values read with a stride, written packed into `out`.
void boxLine(const uint8_t* in, uint8_t* out, int count, std::ptrdiff_t step, int radius) {
    const int window = 2 * radius + 1;
    // Positions past either end repeat the edge value, so a shape touching the edge does not fade
    // there.
    auto at = [&](int i) { return static_cast<uint32_t>(in[std::clamp(i, 0, count - 1) * step]); };
    uint32_t sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += at(i);
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(sum / static_cast<uint32_t>(window));
        // Slides the window by one: adds the value coming in and drops the one going out. With
        // radius 1, the values 0 0 90 0 0 become 0 30 30 30 0. The difference may wrap below zero,
        // but unsigned arithmetic still leaves the right sum. Values behind i are read again, so
        // `out` must not be the input line.
        sum += at(i + radius + 1) - at(i - radius);
    }
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::writePng(const std::filesystem::path& file) const {
    // Finishes any pending drawing before the pixels are read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        // Rows are stride bytes apart, which may be more than four bytes per pixel. Each pixel is
        // a native-endian 32-bit word, so the shifts below work on any byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        unsigned char* out = rgba.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            const uint32_t px = row[x];
            const uint32_t a = px >> 24;
            // Cairo stores colour multiplied by alpha while PNG wants it straight. A stored 64 at
            // alpha 128 gives (64 * 255 + 64) / 128 = 128. Fully clear pixels become 0 instead of
            // dividing by zero.
            auto straight = [a](uint32_t c) { return static_cast<unsigned char>(a ? (c * 255 + a / 2) / a : 0); };
            out[4 * x + 0] = straight((px >> 16) & 0xffu);
            out[4 * x + 1] = straight((px >> 8) & 0xffu);
            out[4 * x + 2] = straight(px & 0xffu);
            out[4 * x + 3] = static_cast<unsigned char>(a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // Fast compression: the build draws every picture each time, and size matters little.
    image.flags = PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
        throw std::runtime_error("cannot write " + file.string() + ": " + image.message);
    }
}

void setColour(cairo_t* cr, const Rgb& colour, double alpha) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side, so a 10 x 40 box asked for radius 20 gets 5 and
    // the arcs never cross.
    const double r = std::min({radius, w / 2, h / 2});
    // Keeps cairo from drawing a line from the current point to the first arc, and lets the shape
    // join a path already begun, as insetShadow needs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angleDegrees) {
    // The scale that turns a unit circle into an ellipse is undone before anything is stroked, so
    // outlines keep an even width. Both radii must be non-zero, or cairo rejects the matrix and
    // the context stops drawing.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angleDegrees * kPi / 180.0);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double angleDegrees) {
    cairo_new_sub_path(cr);
    // The quarter turn back puts the first tip straight up; with four points the tips face up,
    // right, down and left.
    const double start = angleDegrees * kPi / 180.0 - kPi / 2;
    // Tips are joined by curves bowed inwards, which gives the soft "twinkle" look.
    for (int i = 0; i < points; ++i) {
        const double a = start + i * 2 * kPi / points;
        const double next = start + (i + 1) * 2 * kPi / points;
        const double mid = (a + next) / 2;
        const double tipX = cx + outer * std::cos(a);
        const double tipY = cy + outer * std::sin(a);
        if (i == 0) cairo_move_to(cr, tipX, tipY);
        // Both control points lie at the inner radius, 0.15 radians either side of the halfway
        // angle, and pull the edge towards the centre. A smaller inner radius gives thinner rays.
        cairo_curve_to(cr, cx + inner * std::cos(mid - 0.15), cy + inner * std::sin(mid - 0.15),
                       cx + inner * std::cos(mid + 0.15), cy + inner * std::sin(mid + 0.15),
                       cx + outer * std::cos(next), cy + outer * std::sin(next));
    }
    cairo_close_path(cr);
}

void fillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(pattern, stops);
    fillWith(cr, pattern);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
    fillRadialOffset(cr, cx, cy, r0, cx, cy, r1, stops);
}

void fillRadialOffset(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                      std::initializer_list<Stop> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
    addStops(pattern, stops);
    fillWith(cr, pattern);
}

void setDash(cairo_t* cr, double on, double off) {
    const double pattern[] = {on, off};
    // A zero `on` passes no dash entries, which switches back to a solid line.
    cairo_set_dash(cr, pattern, on > 0 ? 2 : 0, 0);
}

void strokePath(cairo_t* cr, const Rgb& colour, double width, double alpha) {
    setColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The circle and its gradient are built in a unit space stretched to rx by ry, so the fade follows
// the ellipse. Any path pending on entry is discarded.
void softSpot(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& colour, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    fillRadial(cr, 0, 0, 0, 1, {{0, colour, alpha}, {0.55, colour, alpha * 0.6}, {1, colour, 0}});
    cairo_new_path(cr);
    cairo_restore(cr);
}

void blurSurface(cairo_surface_t* surface, int radius) {
    if (radius <= 0) return;
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_A8) {
        throw std::invalid_argument("blurSurface takes alpha-only images");
    }
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    // Long enough for either a row or a column, so one buffer serves both directions.
    std::vector<uint8_t> line(static_cast<size_t>(std::max(w, h)));
    // Three passes of a box a third as wide approximate a gaussian of the given radius.
    const int boxRadius = std::max(1, radius / 3);
    // Radius 12 gives a box radius of 4, and three passes spread the ink 4 pixels each, 12 in all.
    // Each pass blurs rows, then columns, which equals a square box at far less cost.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = pixels + y * stride;
            boxLine(row, line.data(), w, 1, boxRadius);
            std::copy(line.begin(), line.begin() + w, row);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(pixels + x, line.data(), h, stride, boxRadius);
            for (int y = 0; y < h; ++y) pixels[y * stride + x] = line[static_cast<size_t>(y)];
        }
    }
    // Tells cairo that the pixels were changed behind its back.
    cairo_surface_mark_dirty(surface);
}

void softShadow(cairo_t* cr, const PathFn& shape, double dx, double dy, int blurPixels, const Rgb& colour,
                double alpha) {
    // Holding the shape by reference is enough, because the callback runs before softShadowOf
    // returns.
    softShadowOf(
        cr,
        [&shape](cairo_t* c) {
            shape(c);
            cairo_fill(c);
        },
        dx, dy, blurPixels, colour, alpha);
}

void softShadowOf(cairo_t* cr, const PathFn& paint, double dx, double dy, int blurPixels, const Rgb& colour,
                  double alpha) {
    // Record first, so only the drawing's neighbourhood is blurred: the blur spreads no
    // further than its radius. Parts beyond the canvas are cut as they would be on it.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* rc = cairo_create(recording);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Recording under the caller's matrix puts the ink in the target's device pixels. The offset
    // below is in the caller's units and so scales with the drawing, while the blur stays a number
    // of pixels.
    cairo_set_matrix(rc, &matrix);
    cairo_translate(rc, dx, dy);
    cairo_set_line_join(rc, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(rc, CAIRO_LINE_CAP_ROUND);
    paint(rc);
    cairo_destroy(rc);
    double inkX, inkY, inkW, inkH;
    cairo_recording_surface_ink_extents(recording, &inkX, &inkY, &inkW, &inkH);

    cairo_surface_t* target = cairo_get_target(cr);
    // The two spare pixels cover small blurs: radius 1 still runs three passes of box radius 1 and
    // reaches 3 pixels.
    const int margin = blurPixels + 2;
    const int x0 = std::max(0, static_cast<int>(std::floor(inkX)) - margin);
    const int y0 = std::max(0, static_cast<int>(std::floor(inkY)) - margin);
    // The size is read from the target as an image surface, so the context has to draw on one.
    const int x1 = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(inkX + inkW)) + margin);
    const int y1 = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(inkY + inkH)) + margin);
    // Nothing is painted for an empty drawing or one lying wholly off the canvas.
    if (inkW > 0 && inkH > 0 && x1 > x0 && y1 > y0) {
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
        cairo_t* lc = cairo_create(layer);
        cairo_set_source_surface(lc, recording, -x0, -y0);
        cairo_paint(lc);
        cairo_destroy(lc);
        blurSurface(layer, blurPixels);
        cairo_save(cr);
        // The layer is already in device pixels, so the caller's matrix must not be applied a
        // second time. The caller's clip still holds, which insetShadow relies on.
        cairo_identity_matrix(cr);
        setColour(cr, colour, alpha);
        cairo_mask_surface(cr, layer, x0, y0);
        cairo_restore(cr);
        cairo_surface_destroy(layer);
    }
    cairo_surface_destroy(recording);
}

PathFn roundedRect(double x, double y, double w, double h, double radius) {
    // Captures the numbers by value, so the returned function can outlive this call.
    return [=](cairo_t* cr) { roundedRectPath(cr, x, y, w, h, radius); };
}

void insetShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double depth, int blurPixels,
                 const Rgb& colour, double alpha) {
    // Everything outside the rectangle (within reach of the blur) casts the shadow.
    const double reach = blurPixels + std::abs(depth) + 4;
    // With the even-odd rule the two outlines leave a frame with a rounded hole. Blur 6 and depth
    // 3 make it 13 units wide, enough that its outer edge does not show inside the hole.
    auto outside = [=](cairo_t* c) {
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(c, x - reach, y - reach, w + 2 * reach, h + 2 * reach);
        roundedRectPath(c, x, y, w, h, radius);
    };
    cairo_save(cr);
    roundedRectPath(cr, x, y, w, h, radius);
    // Only the part of the frame's shadow that falls inside the rectangle remains visible, which
    // makes the surface look sunken.
    cairo_clip(cr);
    softShadow(cr, outside, 0, depth, blurPixels, colour, alpha);
    cairo_restore(cr);
}

const Metal kGold{{hex(0xfff6c2), hex(0xffd75e), hex(0xe9a92c), hex(0xf7cf5a), hex(0xc98a1c)}, hex(0xa36a10)};
const Metal kSilver{{hex(0xffffff), hex(0xe4e9f0), hex(0xa9b3c2), hex(0xd6dde6), hex(0x8a95a6)}, hex(0x5f6a7c)};
const Metal kBronze{{hex(0xffe2c4), hex(0xeaa672), hex(0xb8693a), hex(0xd99160), hex(0x8f4f2a)}, hex(0x6e3a1c)};
const Metal kRoseMetal{{hex(0xffeef3), hex(0xffb8ca), hex(0xf0789a), hex(0xffa3bb), hex(0xd4567a)}, hex(0xa83a5c)};

// The caller owns the returned pattern and must destroy it or pass it to fillWith.
cairo_pattern_t* createMetalPattern(const Metal& metal, double yTop, double yBottom) {
    const double span = yBottom - yTop;
    // The axis leans right by a quarter of its height: from 0 to 40 it runs from (0, 0) to (10,
    // 40). It starts at x 0 in user space, so the same shape further right shows a later part of
    // the bands.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, yTop, span * 0.25, yBottom);
    // One offset for each of the metal's five stops; the lighter fourth stop after a dark third
    // gives the reflected band.
    const double offsets[] = {0.0, 0.3, 0.62, 0.85, 1.0};
    for (int i = 0; i < 5; ++i) {
        const Rgb& c = metal.stops[i];
        cairo_pattern_add_color_stop_rgb(pattern, offsets[i], c.r, c.g, c.b);
    }
    return pattern;
}

cairo_pattern_t* createGoldPattern(double yTop, double yBottom) { return createMetalPattern(kGold, yTop, yBottom); }

void fillMetal(cairo_t* cr, const Metal& metal, double yTop, double yBottom) {
    fillWith(cr, createMetalPattern(metal, yTop, yBottom));
}

void fillGold(cairo_t* cr, double yTop, double yBottom) { fillMetal(cr, kGold, yTop, yBottom); }

void drawGoldLeaf(cairo_t* cr, double x, double y, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, size, size);
    cairo_move_to(cr, -1.0, -0.6);
    cairo_line_to(cr, 0.2, -1.0);
    cairo_line_to(cr, 1.1, -0.2);
    cairo_line_to(cr, 0.6, 0.9);
    cairo_line_to(cr, -0.5, 0.7);
    cairo_close_path(cr);
    // Undoing the scale before painting keeps the outline 0.7 wide at any leaf size. It also means
    // the gradient does not turn with the leaf, so the light comes from the same side on each one.
    cairo_restore(cr);
    fillGold(cr, y - size, y + size);
    strokePath(cr, hex(0xb27a16), 0.7);
}

}  // namespace artgen
