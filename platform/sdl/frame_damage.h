// What one frame draws, as textured quads in painter's order, and which parts of the screen
// differ from the frame before: the areas a partial redraw must repaint.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bp::sdl {

// An axis-aligned area of the logical canvas, x0 <= x1, y0 <= y1.
struct Area {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float size() const { return width() * height(); }
    bool overlaps(const Area& other) const {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
    Area united(const Area& other) const;
};

struct DrawQuad {
    SDL_Texture* texture = nullptr;
    // Tells textures apart: a texture freed and another made may share an address.
    std::uint64_t textureSerial = 0;
    std::array<SDL_Vertex, 4> vertices{};  // logical canvas pixels, clockwise from top-left
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;

    Area bounds() const;
    bool sameAs(const DrawQuad& other) const;
};

using DrawList = std::vector<DrawQuad>;

// Areas where the two frames may differ: quads that appeared, vanished, or changed place in
// the drawing order relative to the others. Pixels outside them are drawn alike in both.
std::vector<Area> changedAreas(const DrawList& before, const DrawList& after);

// Few areas covering all the given ones: overlapping or nearly touching areas join, and past
// `maxAreas` the pair whose union adds least joins, so each repaint pass is worth its set-up.
std::vector<Area> coveringAreas(const std::vector<Area>& areas, std::size_t maxAreas, float joinSlack);

}  // namespace bp::sdl
