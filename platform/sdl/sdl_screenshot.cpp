// Screenshots of the window: the pixels last presented, read back and written as a PNG.
#include <SDL_image.h>

#include "platform/log.h"
#include "platform/sdl/sdl_frame_painter.h"
#include "platform/sdl/sdl_host.h"

namespace bp::sdl {

bool SdlHost::saveScreenshot(const ui::Scene& scene, const std::filesystem::path& file) {
    painter_->repaintAll();
    painter_->paint(scene);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    // Read the whole output, not the letterboxed logical area.
    SDL_RenderSetViewport(renderer_, nullptr);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const bool saved = read && IMG_SavePNG(surface, file.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) Log::warning("screenshot not saved: " + file.string() + " (" + SDL_GetError() + ")");
    return saved;
}

}  // namespace bp::sdl
