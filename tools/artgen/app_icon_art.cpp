// The game's icon: a rank-3 maguro bunny on a round badge, drawn on a 256-unit square and
// scaled to each size, with its shadow's blur following the size.
#include "tools/artgen/app_icon_art.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/artgen/paint.h"
#include "tools/artgen/piece_art.h"

namespace artgen {

namespace {

constexpr int kIconKind = 1;
constexpr int kIconRank = 3;
constexpr double kUnits = 256;

// Below this size the badge's rim and shading blur into the bunny, so the bunny alone fills
// the square.
constexpr int kBadgeFromPixels = 40;

void drawBunnyAlone(cairo_t* cr, const KindRow& kind) {
    const double pieceSize = kUnits * 1.04;
    cairo_translate(cr, (kUnits - pieceSize) / 2, (kUnits - pieceSize) / 2);
    drawPiece(cr, kind, kIconRank, pieceSize);
}

void drawBadge(cairo_t* cr, double pixelsPerUnit, const KindRow& kind) {
    const double cx = kUnits / 2, cy = kUnits / 2, r = kUnits / 2 - 8;
    const int blur = std::max(1, static_cast<int>(std::lround(5 * pixelsPerUnit)));
    softShadow(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy + 3, r, r); }, 0, 0, blur, hex(0x7a3a40), 0.4);
    ellipsePath(cr, cx, cy, r, r);
    setColour(cr, kWhite);
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, r - 8, r - 8);
    fillRadialOffset(cr, cx - r * 0.3, cy - r * 0.4, 0, cx, cy, r, {{0, lighter(kind.tema, 0.5)}, {1, kind.tema}});
    strokePath(cr, kind.sub, 3);
    cairo_save(cr);
    const double pieceSize = 2 * r * 0.92;
    cairo_translate(cr, cx - pieceSize / 2, cy - pieceSize / 2 + 4);
    drawPiece(cr, kind, kIconRank, pieceSize);
    cairo_restore(cr);
    ellipsePath(cr, cx, cy, r, r);
    strokePath(cr, deeper(kind.sub, 0.3), 3);
}

Picture iconPicture(std::string path, int pixels, const KindRow& kind) {
    return {std::move(path), pixels, pixels, [pixels, kind](Canvas& canvas) {
                const double scale = pixels / kUnits;
                cairo_scale(canvas.cr(), scale, scale);
                if (pixels < kBadgeFromPixels)
                    drawBunnyAlone(canvas.cr(), kind);
                else
                    drawBadge(canvas.cr(), scale, kind);
            }};
}

}  // namespace

std::string appIconPath(int pixels) {
    const std::string size = std::to_string(pixels);
    return "icons/hicolor/" + size + "x" + size + "/apps/bobblepip.png";
}

PictureList appIconPictures(const std::vector<KindRow>& kinds) {
    if (kinds.size() <= kIconKind) throw std::runtime_error("kinds table too short for the icon");
    const KindRow& kind = kinds[kIconKind];
    PictureList pictures{iconPicture("ui/icon.png", static_cast<int>(kUnits) * kPixelsPerLogical, kind)};
    for (const int pixels : kAppIconSizes) pictures.push_back(iconPicture(appIconPath(pixels), pixels, kind));
    return pictures;
}

}  // namespace artgen
