// The Noto Sans CJK faces the game draws with: one open face per script and weight, resized per
// text, and the measure of a text element in canvas pixels (what the renderer will draw).
#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/core/arriving_files.h"
#include "platform/ui/rich_text.h"

namespace bp::sdl {

struct FontFiles {
    std::filesystem::path regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    std::filesystem::path bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    // A smaller regular font per face, drawn with while `regular` is still on its way: "{face}"
    // in it stands for the face's name. Empty: none.
    std::string interim;

    // The interim font of `face`; empty when there is none.
    std::filesystem::path interimOf(const std::string& face) const;
};

// Face index of each language's font inside the Noto Sans CJK collections.
int notoFaceIndex(const std::string& face);

// Needs TTF_Init before the first face is opened.
class FontCache {
public:
    // With `arriving`, a font file on its way is not a fault: the interim font (asked for) or
    // nothing draws until it is there.
    explicit FontCache(FontFiles files = {}, ArrivingFiles* arriving = nullptr)
        : files_(std::move(files)), arriving_(arriving) {}
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face at `pixelSize`, or nullptr (logged once) when the font file cannot be read.
    TTF_Font* font(const std::string& face, bool bold, int pixelSize);
    // The face to draw `text` with: a bold face lacking some of its characters (the web's bold
    // is cut down to the interface's own texts) gives the regular face, emboldened, so what
    // players type still shows.
    TTF_Font* fontFor(const std::string& face, bool bold, int pixelSize, std::string_view text);
    // Lays `text` out as drawn at `density` output pixels per canvas pixel.
    ui::LaidText layOut(const ui::TextVisual& text, float density = 1);
    // Font files arrived: faces missing or drawn with an interim font are opened again.
    void filesArrived();

private:
    struct OpenFace {
        TTF_Font* font = nullptr;
        int pixelSize = 0;  // what the face is set to: setting a size empties its glyph cache
        bool interim = false;
    };

    // The face from its file, else, while that is on its way, from the interim file.
    std::optional<OpenFace> open(const std::string& face, bool bold, int pixelSize);
    ui::RunExtent measure(const std::string& face, bool bold, int pixelSize, const std::string& text);

    FontFiles files_;
    ArrivingFiles* arriving_;
    std::map<std::pair<std::string, bool>, OpenFace> fonts_;
    // Every frame lays its texts out again; measuring one anew means shaping it and loading its
    // glyphs from the font file.
    std::map<std::tuple<std::string, bool, int, std::string>, ui::RunExtent> extents_;
};

}  // namespace bp::sdl
