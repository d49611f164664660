// Pictures drawn in logical units.
#include "tools/artgen/picture.h"

namespace artgen {

// Wraps a drawing made in logical units as a picture with twice as many pixels each way: a 96 by
// 96 drawing is scaled up to 192 by 192 when rendered.
Picture logicalPicture(std::string path, int logicalWidth, int logicalHeight, LogicalDraw draw) {
    return {std::move(path), logicalWidth * kPixelsPerLogical, logicalHeight * kPixelsPerLogical,
            [draw = std::move(draw), logicalWidth, logicalHeight](Canvas& canvas) {
                cairo_scale(canvas.cr(), kPixelsPerLogical, kPixelsPerLogical);
                draw(canvas.cr(), logicalWidth, logicalHeight);
            }};
}

}  // namespace artgen
