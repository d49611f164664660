// Lettering layout and its layers.
#include "tools/artgen/lettering.h"

#include <cmath>
#include <stdexcept>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {


// Steps that look hand-set rather than a regular wave.
double bounceStep(size_t i) { return std::sin(static_cast<double>(i) * 2.3 + 0.4); }
// Same frequency as bounceStep but 1.6 radians ahead, so a letter's lean does not simply follow
// its height. The first letter gets 0.39 of the bounce and 0.91 of the tilt.
double tiltStep(size_t i) { return std::sin(static_cast<double>(i) * 2.3 + 2.0); }

}  // namespace

// Lays the text out once, left to right from x = 0 on a baseline at y = 0, and stores a placement
// per glyph. The context serves for measuring and gets its state back on success and on both
// layout errors.
Lettering::Lettering(cairo_t* cr, cairo_font_face_t* face, const std::string& utf8, LetterStyle style)
    : face_(face), style_(std::move(style)) {
    // draw() takes the letter index modulo the number of fills, which would divide by zero on an
    // empty list.
    if (style_.fills.empty()) throw std::invalid_argument("lettering needs at least one fill");
    cairo_save(cr);
    useFont(cr);
    // Borrowed from the context, so it is not destroyed here.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Just the glyph indices are kept from this call. Positions are worked out again below so that
    // tracking can be added between letters.
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        cairo_restore(cr);
        throw std::runtime_error("cannot set the text " + utf8);
    }
    double penX = 0;
    for (int i = 0; i < count; ++i) {
        // Index 0 is the font's missing-glyph box. Failing here stops such a box from ending up in
        // the art; the glyph array and the context are released first.
        if (glyphs[i].index == 0) {
            cairo_glyph_free(glyphs);
            cairo_restore(cr);
            throw std::runtime_error("the typeface has no letter for part of " + utf8);
        }
        cairo_glyph_t glyph{glyphs[i].index, penX, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
        // y_bearing is negative for ink above the baseline, so ink.y is the top edge.
        const Box ink{penX + extents.x_bearing, extents.y_bearing, extents.width, extents.height};
        const size_t n = letters_.size();
        cairo_matrix_t placement;
        // Read from the last call back to the first: the ink centre moves to the origin, the
        // letter turns there, then it goes back with the bounce added. It therefore leans about
        // its own middle and not about the baseline.
        cairo_matrix_init_translate(&placement, ink.x + ink.width / 2, ink.y + ink.height / 2 +
                                                                           style_.bounce * bounceStep(n));
        cairo_matrix_rotate(&placement, style_.tiltDegrees * tiltStep(n) * kPi / 180);
        cairo_matrix_translate(&placement, -(ink.x + ink.width / 2), -(ink.y + ink.height / 2));
        letters_.push_back({glyph, placement, ink});
        penX += extents.x_advance + style_.tracking;
    }
    cairo_glyph_free(glyphs);
    cairo_restore(cr);
}

void Lettering::useFont(cairo_t* cr) const {
    cairo_set_font_face(cr, face_);
    cairo_set_font_size(cr, style_.fontSize);
    // Unhinted outlines: the letters are shapes here, not text to be read at a pixel grid.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Expects useFont to have been called on this context. The path outlives the restore, so repeated
// calls gather the letters into one path.
void Lettering::letterPath(cairo_t* cr, const Letter& letter) const {
    cairo_save(cr);
    cairo_transform(cr, &letter.placement);
    cairo_glyph_path(cr, &letter.glyph, 1);
    cairo_restore(cr);
}

void Lettering::allLettersPath(cairo_t* cr) const {
    useFont(cr);
    for (const Letter& letter : letters_) letterPath(cr, letter);
}

// Measures the widest layer, a stroke of outline plus border, half of which lies outside the
// letter: 8 and 4 add 6 units per side. Depth is added to the height alone, as that layer is
// shifted straight down. The soft shadow is not counted.
Box Lettering::stickerBounds(cairo_t* cr, const std::function<void(cairo_t*)>& path) const {
    cairo_save(cr);
    cairo_new_path(cr);
    useFont(cr);
    path(cr);
    cairo_set_line_width(cr, style_.outline + style_.border);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    cairo_restore(cr);
    return {x0, y0, x1 - x0, y1 - y0 + style_.depth};
}

Box Lettering::bounds(cairo_t* cr) const {
    return stickerBounds(cr, [this](cairo_t* c) { allLettersPath(c); });
}

Box Lettering::letterBounds(cairo_t* cr, size_t index) const {
    return stickerBounds(cr, [this, index](cairo_t* c) { letterPath(c, letters_.at(index)); });
}

// Fills as well as strokes, so the layer is a solid backing and not a hollow outline.
void Lettering::strokeAll(cairo_t* cr, double width, const Rgb& colour, double dy) const {
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    allLettersPath(cr);
    setColour(cr, colour);
    cairo_fill_preserve(cr);
    strokePath(cr, colour, width);
    cairo_restore(cr);
}

void Lettering::fillLetter(cairo_t* cr, const Letter& letter, const LetterFill& fill) const {
    const Box& ink = letter.ink;
    cairo_save(cr);
    useFont(cr);
    cairo_transform(cr, &letter.placement);
    cairo_glyph_path(cr, &letter.glyph, 1);
    // The gradient runs over the untilted ink box under the letter's own transform, so it leans
    // with the letter.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, ink.y, 0, ink.y + ink.height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, fill.top.r, fill.top.g, fill.top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, fill.bottom.r, fill.bottom.g, fill.bottom.b);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    // A thin stroke of the fill itself softens the square corners of the typeface.
    cairo_set_line_width(cr, style_.outline * 0.25);
    cairo_stroke_preserve(cr);
    cairo_pattern_destroy(gradient);

    // Confines the gloss to the letter shape. Clipping also consumes the path, leaving it empty
    // for the ellipse.
    cairo_clip(cr);
    const double cx = ink.x + ink.width / 2;
    // The ellipse bottoms out at 0.12 + 0.42 = 0.54 of the ink height, exactly where the gradient
    // below reaches zero, so the gloss has no hard edge.
    ellipsePath(cr, cx - ink.width * 0.1, ink.y + ink.height * 0.12, ink.width * 0.85, ink.height * 0.42);
    fillLinear(cr, 0, ink.y - ink.height * 0.3, 0, ink.y + ink.height * 0.54,
               {{0, kWhite, style_.gloss}, {0.7, kWhite, style_.gloss * 0.75}, {1, kWhite, 0}});
    cairo_new_path(cr);
    cairo_restore(cr);
}

void Lettering::draw(cairo_t* cr, const LetterShadow& shadow) const {
    const double outer = style_.outline + style_.border;
    softShadowOf(
        cr,
        [&](cairo_t* c) {
            allLettersPath(c);
            cairo_fill_preserve(c);
            cairo_set_line_width(c, outer);
            cairo_stroke(c);
        },
        0, style_.depth + shadow.drop, shadow.blurPixels, shadow.colour, shadow.alpha);
    // Each layer is painted for the whole word before the next, so neighbouring borders and
    // outlines merge instead of cutting into one another. The lowered copies come before their
    // unshifted ones and show as an edge beneath them.
    strokeAll(cr, outer, style_.borderDepthColour, style_.depth);
    strokeAll(cr, outer, style_.borderColour, 0);
    strokeAll(cr, style_.outline, style_.depthColour, style_.depth * 0.5);
    strokeAll(cr, style_.outline, style_.outlineColour, 0);
    // Fills repeat in turn: with three, the fourth letter takes the first again. A space is a
    // glyph too, so it uses up a turn.
    for (size_t i = 0; i < letters_.size(); ++i) fillLetter(cr, letters_[i], style_.fills[i % style_.fills.size()]);
}

}  // namespace artgen
