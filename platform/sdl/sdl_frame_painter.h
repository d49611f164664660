// Puts frames on the window. Where presenting keeps the back buffer (SDL's software renderer,
// software OpenGL whose swap copies it to the window), only the parts that changed since the
// last frame are repainted, since there filling pixels is what a frame costs; elsewhere each
// frame is whole.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/sdl/frame_damage.h"
#include "platform/sdl/sdl_renderer.h"

namespace bp::sdl {

// Allocations from this size up come straight from the system and go straight back when freed
// (the host sets glibc's threshold so): large picture buffers do not stay in the heap.
inline constexpr int kMappedAllocationBytes = 256 * 1024;

class FramePainter {
public:
    FramePainter(SDL_Renderer* renderer, SceneRenderer& layout, bool partialRepaints);
    ~FramePainter();
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    // Draws and presents the scene; presents nothing when nothing on screen would change.
    void paint(const ui::Scene& scene);
    // Draws the scene whole and reads the whole output into `into` (of the output's size)
    // before presenting it, since after a present a back buffer may hold anything.
    bool paintAndRead(const ui::Scene& scene, SDL_Surface& into);
    // The next frame is drawn whole (the window was shown, uncovered or resized, textures lost).
    void repaintAll() { wholeNeeded_ = true; }

private:
    bool outputResized();
    void paintWhole();
    void present();
    void paintAreas(const std::vector<Area>& areas);
    void drawQuads(const Area* within);
    void drawTiled(const DrawQuad& quad, int tiles);
    int tilesFor(const DrawQuad& quad) const;
    SDL_Rect clipRectFor(const Area& area, float scaleX, float scaleY) const;

    // An upright, unmirrored quad as a copy of texels onto output pixels.
    struct UprightCopy {
        SDL_Rect texels;
        SDL_Rect pixels;  // output pixels within the viewport
    };
    std::optional<UprightCopy> uprightCopy(const DrawQuad& quad) const;
    // Copies the quad with SDL's blitters; false where it must go as triangles.
    bool copy(const DrawQuad& quad, const UprightCopy& copy);
    SDL_Texture* stretchTarget(Uint32 format, int width, int height);
    // A turned or mirrored rectangle: its texels, its unturned place in output pixels and its
    // turn about its centre, clockwise in degrees.
    struct TurnedCopy {
        SDL_Rect texels;
        SDL_Rect pixels;
        double degrees;
        SDL_RendererFlip flip;
    };
    std::optional<TurnedCopy> turnedCopy(const DrawQuad& quad) const;
    void copyTurned(const DrawQuad& quad, const TurnedCopy& copy);

    SDL_Renderer* renderer_;
    SceneRenderer& layout_;
    bool partialRepaints_;
    bool softwareRenderer_;
    bool wholeNeeded_ = true;
    int outputWidth_ = 0, outputHeight_ = 0;
    Area canvas_;  // the logical canvas of the frame being painted
    DrawList shown_, next_;
    // Scaled quads are stretched here whole, then copied: clipping a scaled blit to a repaint
    // area would move its samples, so partial repaints would differ from whole frames.
    std::map<Uint32, SDL_Texture*> stretchTargets_;  // by pixel format
};

// Whether a present leaves the back buffer holding the frame it showed: asked only of SDL's
// software renderer and a software OpenGL rasteriser, and then checked with two presents of
// the clear colour.
bool presentKeepsBackBuffer(SDL_Renderer* renderer);

}  // namespace bp::sdl
