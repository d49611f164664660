#include "platform/sdl/font_cache.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace bp::sdl {

int notoFaceIndex(const std::string& face) {
    if (face == "kr") return 1;
    if (face == "sc") return 2;
    if (face == "tc") return 3;
    return 0;
}

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* FontCache::font(const std::string& face, bool bold, int pixelSize) {
    const auto key = std::make_pair(face, bold);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        const auto& file = bold ? files_.bold : files_.regular;
        TTF_Font* opened = TTF_OpenFontIndex(file.c_str(), pixelSize, notoFaceIndex(face));
        if (!opened) Log::error("font missing: " + file.string() + " (" + TTF_GetError() + ")");
        it = fonts_.emplace(key, opened).first;
    }
    if (it->second && TTF_SetFontSize(it->second, pixelSize) != 0) return nullptr;
    return it->second;
}

ui::LaidText FontCache::layOut(const ui::TextVisual& text, float density) {
    return ui::layOutText(text, [&](const ui::TextRun& run) -> ui::RunExtent {
        const int pixels = std::max(1, static_cast<int>(std::lround(run.size * density)));
        int width = 0, height = 0;
        if (TTF_Font* f = font(text.font, text.bold, pixels)) TTF_SizeUTF8(f, run.text.c_str(), &width, &height);
        return {static_cast<float>(width) / density, static_cast<float>(height) / density};
    });
}

}  // namespace bp::sdl
