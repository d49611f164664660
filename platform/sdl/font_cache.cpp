#include "platform/sdl/font_cache.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/log.h"

namespace bp::sdl {
namespace {

constexpr std::size_t kMaxMeasuredRuns = 1024;

// Whether the face has a glyph for every character of the UTF-8 text.
bool providesAll(TTF_Font* font, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask strips the length bits from the lead byte. For bytes C3 A9, length is 2, C3 &
        // 1F gives 3, and (3 << 6) | 29 gives E9.
        Uint32 code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
        if (!TTF_GlyphIsProvided32(font, code)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

int notoFaceIndex(const std::string& face) {
    if (face == "kr") return 1;
    if (face == "sc") return 2;
    if (face == "tc") return 3;
    return 0;
}

FontCache::~FontCache() {
    for (auto& [key, face] : fonts_)
        if (face.font) TTF_CloseFont(face.font);
}

std::filesystem::path FontFiles::interimOf(const std::string& face) const {
    std::string file = interim;
    if (const auto at = file.find("{face}"); at != std::string::npos) file.replace(at, 6, face);
    return file;
}

std::optional<FontCache::OpenFace> FontCache::open(const std::string& face, bool bold, int pixelSize) {
    const auto& file = bold ? files_.bold : files_.regular;
    if (TTF_Font* opened = TTF_OpenFontIndex(file.c_str(), pixelSize, notoFaceIndex(face)))
        return OpenFace{opened, pixelSize};
    if (arriving_ && arriving_->coming(file)) {
        // The bold face draws as the regular one, emboldened, until it comes.
        if (bold || files_.interim.empty()) return std::nullopt;
        const std::filesystem::path interim = files_.interimOf(face);
        if (TTF_Font* opened = TTF_OpenFontIndex(interim.c_str(), pixelSize, notoFaceIndex(face)))
            return OpenFace{opened, pixelSize, true};
        if (arriving_->wanted(interim)) return std::nullopt;
        Log::error("font missing: " + interim.string() + " (" + TTF_GetError() + ")");
        return OpenFace{};
    }
    Log::error("font missing: " + file.string() + " (" + TTF_GetError() + ")");
    return OpenFace{};
}

TTF_Font* FontCache::font(const std::string& face, bool bold, int pixelSize) {
    const auto key = std::make_pair(face, bold);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        const std::optional<OpenFace> opened = open(face, bold, pixelSize);
        if (!opened) return nullptr;
        it = fonts_.emplace(key, *opened).first;
    }
    OpenFace& open = it->second;
    if (open.font && open.pixelSize != pixelSize) {
        if (TTF_SetFontSize(open.font, pixelSize) != 0) return nullptr;
        open.pixelSize = pixelSize;
    }
    return open.font;
}

TTF_Font* FontCache::fontFor(const std::string& face, bool bold, int pixelSize, std::string_view text) {
    TTF_Font* f = font(face, bold, pixelSize);
    const bool embolden = bold && (!f || !providesAll(f, text));
    if (embolden) f = font(face, false, pixelSize);
    if (!f) return nullptr;
    TTF_SetFontStyle(f, embolden ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    // A text the interim font cannot show (a typed name) brings the whole font sooner.
    if (const auto regular = fonts_.find({face, false});
        (!bold || embolden) && regular != fonts_.end() && regular->second.interim && !providesAll(f, text))
        arriving_->wanted(files_.regular);
    return f;
}

void FontCache::filesArrived() {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (it->second.font && !it->second.interim) {
            ++it;
            continue;
        }
        if (it->second.font) TTF_CloseFont(it->second.font);
        it = fonts_.erase(it);
    }
    extents_.clear();
}

ui::RunExtent FontCache::measure(const std::string& face, bool bold, int pixelSize, const std::string& text) {
    auto key = std::make_tuple(face, bold, pixelSize, text);
    if (auto it = extents_.find(key); it != extents_.end()) return it->second;
    // Dropping everything at the limit bounds memory; runs still in use are simply measured again.
    if (extents_.size() >= kMaxMeasuredRuns) extents_.clear();
    int width = 0, height = 0;
    if (TTF_Font* f = fontFor(face, bold, pixelSize, text)) TTF_SizeUTF8(f, text.c_str(), &width, &height);
    const ui::RunExtent extent{static_cast<float>(width), static_cast<float>(height)};
    extents_.emplace(std::move(key), extent);
    return extent;
}

ui::LaidText FontCache::layOut(const ui::TextVisual& text, float density) {
    return ui::layOutText(text, [&](const ui::TextRun& run) -> ui::RunExtent {
        // Size 10 at density 1.25 gives 12.5, measured at 13 pixels; tiny text stays at 1 pixel or
        // more.
        const int pixels = std::max(1, static_cast<int>(std::lround(run.size * density)));
        const ui::RunExtent extent = measure(text.font, text.bold, pixels, run.text);
        return {extent.width / density, extent.height / density};
    });
}

}  // namespace bp::sdl
