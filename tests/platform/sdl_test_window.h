// The window back end as tests and tools drive it without a display: SDL's dummy video and audio
// drivers and its software renderer, pictures made for the test, and what the window shows read
// back in canvas coordinates.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/sdl_frame_painter.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_renderer.h"

namespace bp::sdl::testing {

// The window back end as on a machine without a graphics device, and with no display at all.
void useDummyDrivers();

// The clear colour every frame starts from (letterbox bars, uncovered canvas).
inline constexpr SDL_Color kClearColor{40, 30, 34, 255};

bool near(SDL_Color a, SDL_Color b, int tolerance);

// The window's pixels, read in window or canvas coordinates.
class WindowPixels {
public:
    explicit WindowPixels(SDL_Window* window, const ui::CanvasSize& canvas = {});

    SDL_Color at(int x, int y) const;
    // The window pixel under a canvas point (from the canvas centre, y up).
    SDL_Point pixelOf(float canvasX, float canvasY) const;
    SDL_Color atCanvas(float canvasX, float canvasY) const;
    // Window pixels per canvas pixel, and the canvas in window pixels.
    float scale() const { return scale_; }
    SDL_Rect canvas() const { return canvas_; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // Pixels of `area` (window pixels, clipped to the window) for which `test` holds.
    int count(const SDL_Rect& area, const std::function<bool(SDL_Color)>& test) const;
    const SDL_Surface& surface() const { return *surface_; }
    SDL_Surface& surface() { return *surface_; }

private:
    SDL_Surface* surface_;
    float scale_ = 1;
    SDL_Rect canvas_{};
    ui::CanvasSize logical_;
};

// The same scenes drawn whole, every frame, on a surface like the window's: what the window
// must show however it repainted.
class WholeFrames {
public:
    WholeFrames(const SDL_Surface& like, const std::filesystem::path& assetDir);
    ~WholeFrames();
    WholeFrames(const WholeFrames&) = delete;
    WholeFrames& operator=(const WholeFrames&) = delete;

    // Draws `scene` whole and counts the pixels `shown` has otherwise.
    long differingPixels(const ui::Scene& scene, const SDL_Surface& shown);

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> layout_;
    std::unique_ptr<FramePainter> painter_;
};

// PNG pictures made for one test, in a folder of its own (tests run side by side).
class PictureFolder {
public:
    explicit PictureFolder(const std::string& name);
    ~PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    // A picture of `width` x `height` texels, each coloured by `texel(x, y)`.
    void write(const std::string& name, int width, int height, const std::function<SDL_Color(int x, int y)>& texel);

private:
    std::filesystem::path dir_;
};

}  // namespace bp::sdl::testing
