// Screenshots of the window: the frame drawn whole, read back before it is shown and
// written as a PNG.
#include <SDL_image.h>

#include "platform/core/log.h"
#include "platform/sdl/sdl_frame_painter.h"
#include "platform/sdl/sdl_host.h"

namespace bp::sdl {

bool SdlHost::saveScreenshot(const ui::Scene& scene, const std::filesystem::path& file) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const bool read = painter_->paintAndRead(scene, *surface);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const bool saved = read && IMG_SavePNG(surface, file.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) Log::warning("screenshot not saved: " + file.string() + " (" + SDL_GetError() + ")");
    return saved;
}

}  // namespace bp::sdl
