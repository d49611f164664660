// Lays a scene out as textured quads for SDL_Renderer: pictures (any rotation and scale) and
// texts through SDL_ttf at the output's pixel density.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/sdl/font_cache.h"
#include "platform/sdl/frame_damage.h"
#include "platform/ui/scene.h"

namespace bp::sdl {

class SceneRenderer {
public:
    // With `arriving`, a picture or font on its way draws nothing until it is there, and the
    // first draw asks for it.
    SceneRenderer(SDL_Renderer* renderer, std::filesystem::path assetDir, FontFiles fonts = {},
                  ArrivingFiles* arriving = nullptr);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The scene's quads in drawing order, replacing `out`'s content.
    void layout(const ui::Scene& scene, DrawList& out);
    // Loads a picture ahead of its first use (loading screen); false when it is missing, or
    // still on its way (then without asking for it).
    bool preload(const std::string& name);
    // Files arrived: what was missing is looked for again, and texts are drawn anew.
    void filesArrived();

private:
    struct Placed {
        const ui::Node* node;
        ui::Affine toScreen;  // node space → logical screen pixels
        float z;
        Area clip;  // where it may draw: the screen, or within a clipping ancestor
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;
        bool opaque = false;  // every texel fully covers what lies beneath
        int fileWidth = 0, fileHeight = 0;  // the picture's own size, before it was fitted to the screen
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;
        int width = 0, height = 0;
    };

    void collect(const ui::Node& node, const ui::Affine& parentToScreen, float parentZ, const Area& clip,
                 std::vector<Placed>& out);
    void addImage(const ui::ImageVisual& image, const ui::Affine& toScreen);
    void addText(const ui::TextVisual& text, const ui::Affine& toScreen);
    void addQuad(const Picture& picture, const ui::Affine& toScreen, float left, float top, float width,
                 float height, float u0, float u1, ui::Color color, float v0 = 0, float v1 = 1);
    void addSliced(const Picture& picture, const ui::ImageVisual& image, const ui::Affine& toScreen);
    Picture picture(const std::string& name);
    void dropPicturesIfScaleChanged();
    void destroyRetiredTexts();
    TextTexture textTexture(const std::string& face, bool bold, bool underline, int pixelSize, const std::string& text);
    float pixelDensity() const;

    SDL_Renderer* renderer_;
    std::filesystem::path assetDir_;
    ArrivingFiles* arriving_;
    FontCache fonts_;
    std::unordered_map<std::string, Picture> pictures_;
    std::uint64_t lastSerial_ = 0;
    float picturesDensity_ = 0;  // output pixels per logical pixel the pictures were sized for
    std::map<std::tuple<std::string, bool, bool, int, std::string>, TextTexture> texts_;
    std::vector<SDL_Texture*> retiredTexts_;  // dropped from the cache, freed once drawn
    std::vector<Placed> scratch_;
    DrawList* out_ = nullptr;  // the list being laid out
    Area screen_;              // the canvas of the scene being laid out
    Area clip_;                // where the node being laid out may draw
};

}  // namespace bp::sdl
