// Title logos. The lettering is fitted into the upper area; languages other than English
// carry the Latin name on a small ribbon underneath.
#include "tools/artgen/logo_art.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/artgen/font_faces.h"
#include "tools/artgen/lettering.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/piece_art.h"

namespace artgen {

namespace {

// Turns each entry of a language table into a picture whose callback draws that logo when it runs.
// Drawing starts by laying out the title in its own units and measuring the sticker, then fits
// that box into the canvas, lowering the space it may use until the mascot above the last letter
// has enough room. Paint order matters: the mascot goes first so the letters cover its body, then
// the title, the ribbon and the sparkles. Measuring and drawing share one Placement, so whatever
// is positioned from a letter stays with it.
const Rgb kPlum = hex(0x6b3446);
const Rgb kRibbonPink = hex(0xf47f9a);

constexpr const char* kLatinName = "Bobblepip";
// Row of the kinds table to use as mascot; logoPictures checks that the table reaches this far.
constexpr int kMascotKind = 1;
constexpr int kMascotRank = 1;

struct LogoSpec {
    const char* language;
    CjkFace face;
    const char* title;
    bool withLatinRibbon;
};

constexpr LogoSpec kLogos[] = {
    {"ja", CjkFace::Japanese, "ぼぶるぴっぷ", true},
    {"en", CjkFace::Japanese, "Bobblepip", false},
    {"zh-Hans", CjkFace::SimplifiedChinese, "波波兔", true},
    {"zh-Hant", CjkFace::TraditionalChinese, "波波兔", true},
    {"ko", CjkFace::Korean, "보블핍", true},
};

// Candy colours, light at the top of each letter.
const std::vector<LetterFill> kCandy = {
    {hex(0xffd6e0), hex(0xff7d9e)},  // strawberry
    {hex(0xffe6bf), hex(0xff9c55)},  // apricot
    {hex(0xfff6b8), hex(0xf5bf2e)},  // lemon
    {hex(0xdff8c8), hex(0x6fbf55)},  // melon
    {hex(0xd9eeff), hex(0x5a9be0)},  // soda
    {hex(0xeee0ff), hex(0xa47ddc)},  // grape
};

// Spreads the candy colours over short titles so neighbours never share one.
std::vector<LetterFill> fillsFor(size_t letters) {
    // Six letters or more take the palette as it is, and the lettering cycles through it: the
    // ninth letter of a nine-letter title gets entry 8 % 6 = 2, lemon.
    if (letters >= kCandy.size()) return kCandy;
    std::vector<LetterFill> fills;
    // Even steps through the palette: three letters take entries 0, 2 and 4, that is strawberry,
    // lemon and soda. Zero letters never enter the loop, so nothing is divided by zero.
    for (size_t i = 0; i < letters; ++i) fills.push_back(kCandy[i * kCandy.size() / letters]);
    return fills;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a title of three Han
// characters gives 3 although it takes nine bytes. A separate combining mark would count as a
// letter of its own.
size_t codePoints(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// Sizes here are in layout units, before Placement scales the lettering, so changing the font size
// alone mostly changes the scale that is picked. What counts is each value's proportion to the
// font size.
LetterStyle titleStyle(const std::string& title) {
    LetterStyle style;
    style.fontSize = 100;
    style.tracking = -4;
    style.bounce = 8;
    style.tiltDegrees = 5;
    style.outline = 14;
    style.border = 20;
    style.depth = 8;
    style.outlineColour = kPlum;
    style.depthColour = deeper(kPlum, 0.5);
    style.borderColour = hex(0xfffaf2);
    style.borderDepthColour = hex(0xf2bfcb);
    style.gloss = 0.55;
    style.fills = fillsFor(codePoints(title));
    return style;
}

// Bounce and tilt keep their zero defaults so the small name reads as a straight line. The border
// has no width, and its colours repeat those of the outline.
LetterStyle ribbonStyle() {
    LetterStyle style;
    style.fontSize = 30;
    style.tracking = 0.5;
    style.outline = 5;
    style.border = 0;
    style.depth = 2;
    style.outlineColour = hex(0xc44866);
    style.depthColour = hex(0xa8344f);
    style.borderColour = style.outlineColour;
    style.borderDepthColour = style.depthColour;
    style.gloss = 0;
    style.fills = {{kWhite, hex(0xffeef2)}};
    return style;
}

// Where lettering sits on the logo: centred in an area, no larger than a limit.
class Placement {
public:
    // The tightest of the three limits wins. An 800 x 200 sticker in a 520 x 200 area at (20, 20)
    // gets min(0.65, 1.0, 1.35) = 0.65, becomes 520 x 130 and starts at y 55. The content box must
    // have a width and height above zero, and scale_ has to stay declared before x_ and y_, which
    // are computed from it.
    Placement(const Box& content, const Box& area, double maxScale)
        : content_(content), scale_(std::min({area.width / content.width, area.height / content.height, maxScale})),
          x_(area.x + (area.width - content.width * scale_) / 2),
          y_(area.y + (area.height - content.height * scale_) / 2) {}

    // Cairo applies the last call to points first: the content corner moves to the origin, is
    // scaled, then moved into place. This must stay the same mapping as map(). The matrix is left
    // changed, so callers wrap this in save and restore.
    void apply(cairo_t* cr) const {
        cairo_translate(cr, x_, y_);
        cairo_scale(cr, scale_, scale_);
        cairo_translate(cr, -content_.x, -content_.y);
    }

    // A box in lettering units, in logo units.
    Box map(const Box& b) const {
        return {x_ + (b.x - content_.x) * scale_, y_ + (b.y - content_.y) * scale_, b.width * scale_,
                b.height * scale_};
    }

    Box placed() const { return map(content_); }

private:
    Box content_;
    double scale_;
    double x_, y_;
};

// The angle is in radians and turns the piece about the centre of its box, so x and y stay the top
// left corner of the unturned box.
void drawMascot(cairo_t* cr, const KindRow& kind, double x, double y, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x + size / 2, y + size / 2);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -size / 2, -size / 2);
    drawPiece(cr, kind, kMascotRank, size);
    cairo_restore(cr);
}

void drawTwinkle(cairo_t* cr, double x, double y, double size) {
    softSpot(cr, x, y, size * 1.7, size * 1.7, hex(0xfff2b0), 0.55);
    starPath(cr, x, y, size, size * 0.26, 4);
    // The fill keeps the star path, which the stroke below then outlines and clears.
    fillRadial(cr, x, y, 0, size, {{0, kWhite}, {0.45, hex(0xfff6c8)}, {1, hex(0xffc83a)}});
    strokePath(cr, hex(0xe29a1e), std::max(0.8, size * 0.08));
}

void drawDot(cairo_t* cr, double x, double y, double r, const Rgb& colour) {
    ellipsePath(cr, x, y, r, r);
    // The gradient starts up and to the left of the centre, which makes the dot look like a lit
    // bead.
    fillRadialOffset(cr, x - r * 0.3, y - r * 0.3, 0, x, y, r, {{0, kWhite}, {1, colour}});
    cairo_new_path(cr);
}

void drawRibbon(cairo_t* cr, double w, double bottom) {
    const Lettering name(cr, boldCjkFace(CjkFace::Japanese), kLatinName, ribbonStyle());
    // The ribbon is sized from the measured name, 22 units wider on each side.
    const Box text = name.bounds(cr);
    const double height = 42;
    const double width = text.width + 44;
    const double x = (w - width) / 2, y = bottom - height;
    softShadow(cr, roundedRect(x, y + 4, width, height, height / 2), 0, 0, 10, hex(0x9a4a5a), 0.4);
    roundedRectPath(cr, x, y + 3, width, height, height / 2);
    setColour(cr, hex(0xd9617c));
    cairo_fill(cr);
    roundedRectPath(cr, x, y, width, height, height / 2);
    setColour(cr, kWhite);
    cairo_fill(cr);
    roundedRectPath(cr, x + 3, y + 3, width - 6, height - 6, (height - 6) / 2);
    fillLinear(cr, 0, y, 0, y + height, {{0, hex(0xffb3c2)}, {0.55, kRibbonPink}, {1, hex(0xf06f8c)}});
    // The gradient fill leaves its path in place; without this the gloss strip would be added to
    // it and the whole ribbon would be whitened.
    cairo_new_path(cr);
    roundedRectPath(cr, x + 12, y + 5, width - 24, height * 0.34, height * 0.17);
    setColour(cr, kWhite, 0.4);
    cairo_fill(cr);
    cairo_save(cr);
    // A limit of 1.0 only lets the name shrink, when its sticker is taller than the 34 units left
    // inside the ribbon.
    Placement(text, {x, y + 4, width, height - 8}, 1.0).apply(cr);
    name.draw(cr, {0, 4, hex(0xa8344f), 0.0});
    cairo_restore(cr);
}

// The mascot hides behind the last letter with its eyes just over that letter's top.
struct MascotSpot {
    double x, y;
};
constexpr double kMascotSize = 112;
constexpr double kMascotEyesOverTop = 0.74;  // of its size, from its box top to below its eyes
constexpr double kMascotEarRoom = 0.12;      // of its box may leave the canvas: empty margin above the ears

// Needs a title with at least one letter, as the last index is the count minus one. The clamp lets
// no more than 8% of the mascot's box pass the right edge.
MascotSpot mascotSpot(cairo_t* cr, const Lettering& title, const Placement& placement, double w) {
    const Box last = placement.map(title.letterBounds(cr, title.letterCount() - 1));
    return {std::min(w - kMascotSize * 0.92, last.x + last.width / 2 - kMascotSize * 0.42),
            last.y - kMascotSize * kMascotEyesOverTop};
}

void drawLogo(cairo_t* cr, double w, double h, const LogoSpec& logo, const KindRow& mascotKind) {
    const std::string titleText = logo.title;
    const Lettering title(cr, boldCjkFace(logo.face), titleText, titleStyle(titleText));
    const Box content = title.bounds(cr);
    // The ribbon overlaps the foot of the lettering a little, as if pinned on.
    const double ribbonBottom = h - 10;
    const double titleBottom = logo.withLatinRibbon ? ribbonBottom - 30 : h - 14;
    constexpr double kMaxScale = 1.35;

    // Lower the lettering until the mascot above it keeps its ears on the canvas.
    double titleTop = 20;
    Placement placement(content, {20, titleTop, w - 40, titleBottom - titleTop}, kMaxScale);
    // Lettering limited by its width is centred in the area, so it moves down only half as far as
    // the top does. An overflow of 9.44 then shrinks to 4.22, 1.61 and 0.31 and is gone after the
    // fourth try; the extra 1 is what gets it past zero.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double overflow = -kMascotSize * kMascotEarRoom - mascotSpot(cr, title, placement, w).y;
        if (overflow <= 0) break;
        titleTop += overflow + 1;
        placement = Placement(content, {20, titleTop, w - 40, titleBottom - titleTop}, kMaxScale);
    }
    const Box placed = placement.placed();
    const MascotSpot mascot = mascotSpot(cr, title, placement, w);
    drawMascot(cr, mascotKind, mascot.x, mascot.y, kMascotSize, 0.2);

    cairo_save(cr);
    placement.apply(cr);
    title.draw(cr, {4, 16, hex(0x8a4a5a), 0.35});
    cairo_restore(cr);

    // The ribbon follows the lettering's actual foot: ending 26 below it and being 42 high, it
    // overlaps the sticker by 16.
    if (logo.withLatinRibbon) drawRibbon(cr, w, std::min(ribbonBottom, placed.y + placed.height + 26));

    drawTwinkle(cr, placed.x + 8, placed.y + 6, 15);
    drawTwinkle(cr, mascot.x - 8, std::max(20.0, mascot.y + kMascotSize * 0.3), 9);
    drawTwinkle(cr, std::min(w - 22, placed.x + placed.width + 4), placed.y + placed.height * 0.7, 12);
    drawTwinkle(cr, placed.x + 10, placed.y + placed.height - 4, 7);
    drawDot(cr, placed.x + placed.width * 0.3, std::max(8.0, placed.y - 8), 4, hex(0xffa9bb));
    drawDot(cr, std::max(10.0, placed.x - 6), placed.y + placed.height * 0.45, 5, hex(0xaedcf7));
}

}  // namespace

PictureList logoPictures(const std::vector<KindRow>& kinds) {
    if (kinds.size() <= kMascotKind) throw std::runtime_error("kinds table too short for the logo mascot");
    const KindRow mascot = kinds[kMascotKind];
    PictureList pictures;
    for (const LogoSpec& logo : kLogos) {
        // The callback holds its own copies of the spec and the mascot row, so it does not depend
        // on the caller's table still existing when it runs.
        pictures.push_back(logicalPicture(std::string("ui/title_logo_") + logo.language + ".png", kLogoWidth,
                                          kLogoHeight, [logo, mascot](cairo_t* cr, double w, double h) {
                                              drawLogo(cr, w, h, logo, mascot);
                                          }));
    }
    return pictures;
}

}  // namespace artgen
