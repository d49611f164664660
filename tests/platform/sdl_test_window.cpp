#include "tests/platform/sdl_test_window.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/scene.h"

namespace bp::sdl::testing {

// The final 1 overrides values already set outside. SDL reads these when it picks its drivers, so
// the call must come before SDL starts.
void useDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

// Alpha is not compared.
bool near(SDL_Color a, SDL_Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

WindowPixels::WindowPixels(SDL_Window* window, const ui::CanvasSize& canvas)
    : surface_(SDL_GetWindowSurface(window)), logical_(canvas) {
    // As SDL's renderer fits a logical size: the whole canvas shown, centred, bars beside it.
    scale_ = std::min(surface_->w / canvas.width, surface_->h / canvas.height);
    canvas_.w = static_cast<int>(std::floor(canvas.width * scale_));
    canvas_.h = static_cast<int>(std::floor(canvas.height * scale_));
    canvas_.x = (surface_->w - canvas_.w) / 2;
    canvas_.y = (surface_->h - canvas_.h) / 2;
}

// Needs 32-bit pixels and a point inside the surface; nothing is clipped here.
SDL_Color WindowPixels::at(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    SDL_Color c{0, 0, 0, 255};
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &c.r, &c.g, &c.b);
    return c;
}

SDL_Point WindowPixels::pixelOf(float canvasX, float canvasY) const {
    return {canvas_.x + static_cast<int>(std::floor((logical_.width / 2 + canvasX) * scale_)),
            canvas_.y + static_cast<int>(std::floor((logical_.height / 2 - canvasY) * scale_))};
}

SDL_Color WindowPixels::atCanvas(float canvasX, float canvasY) const {
    const SDL_Point p = pixelOf(canvasX, canvasY);
    return at(p.x, p.y);
}

int WindowPixels::count(const SDL_Rect& area, const std::function<bool(SDL_Color)>& test) const {
    int counted = 0;
    // Clipping lets callers pass areas reaching past the window.
    const int x1 = std::min(area.x + area.w, surface_->w), y1 = std::min(area.y + area.h, surface_->h);
    for (int y = std::max(0, area.y); y < y1; ++y)
        for (int x = std::max(0, area.x); x < x1; ++x) counted += test(at(x, y));
    return counted;
}

WholeFrames::WholeFrames(const SDL_Surface& like, const std::filesystem::path& assetDir) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, like.w, like.h, 32, like.format->format);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(ui::kDesignWidth), static_cast<int>(ui::kDesignHeight));
    layout_ = std::make_unique<SceneRenderer>(renderer_, assetDir);
    painter_ = std::make_unique<FramePainter>(renderer_, *layout_, false);
}

// Users go before what they use: painter, layout, renderer, then the surface drawn into.
WholeFrames::~WholeFrames() {
    painter_.reset();
    layout_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

long WholeFrames::differingPixels(const ui::Scene& scene, const SDL_Surface& shown) {
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(scene.canvas().width), static_cast<int>(scene.canvas().height));
    painter_->paint(scene);
    long differing = 0;
    for (int y = 0; y < surface_->h; ++y) {
        const auto* drawn = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
        const auto* seen = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown.pixels) + y * shown.pitch);
        // The fourth byte of a 24-bit colour in 32 bits is padding.
        for (int x = 0; x < surface_->w; ++x) differing += ((drawn[x] ^ seen[x]) & 0x00FFFFFFu) != 0;
    }
    return differing;
}

PictureFolder::PictureFolder(const std::string& name)
    : dir_(std::filesystem::temp_directory_path() / ("sdl-test-" + std::to_string(getpid()) + "-" + name)) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

PictureFolder::~PictureFolder() { std::filesystem::remove_all(dir_); }

void PictureFolder::write(const std::string& name, int width, int height,
                          const std::function<SDL_Color(int x, int y)>& texel) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < width; ++x) {
            const SDL_Color c = texel(x, y);
            row[x] = SDL_MapRGBA(picture->format, c.r, c.g, c.b, c.a);
        }
    }
    const auto file = dir_ / (name + ".png");
    // A name with slashes needs its subfolders first.
    std::filesystem::create_directories(file.parent_path());
    IMG_SavePNG(picture, file.c_str());
    SDL_FreeSurface(picture);
}

}  // namespace bp::sdl::testing
