// Test helpers for the art generator: a picture drawn into memory with pixel access, the
// shared kinds table and the catalogue by path.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/artgen/catalogue.h"
#include "tools/artgen/kinds_table.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/picture.h"

namespace artgen::testing_support {

struct Pixel {
    int a, r, g, b;  // premultiplied, as cairo stores them
};

class Rendered {
public:
    explicit Rendered(const Picture& picture) : canvas_(picture.width, picture.height) {
        picture.draw(canvas_);
        cairo_surface_flush(canvas_.surface());
    }
    int width() const { return canvas_.width(); }
    int height() const { return canvas_.height(); }
    Pixel at(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(canvas_.surface()) +
                          y * cairo_image_surface_get_stride(canvas_.surface());
        const uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
        return {static_cast<int>(px >> 24), static_cast<int>((px >> 16) & 0xff), static_cast<int>((px >> 8) & 0xff),
                static_cast<int>(px & 0xff)};
    }

private:
    Canvas canvas_;
};

inline const std::vector<KindRow>& kinds() {
    static const std::vector<KindRow> table = loadKindsTable(BOBBLEPIP_KINDS_TABLE);
    return table;
}

inline std::map<std::string, Picture> picturesByPath() {
    std::map<std::string, Picture> byPath;
    for (Picture& picture : allPictures(kinds())) byPath.emplace(picture.path, std::move(picture));
    return byPath;
}

}  // namespace artgen::testing_support
