#include "platform/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/rich_text.h"

namespace bp::sdl {
namespace {

// Counts entries, not bytes; failed renderings take a place too.
constexpr std::size_t kMaxCachedTexts = 768;

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128, and the clamp keeps out-of-range
// colours from wrapping.
Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Pictures come at twice their logical size.
constexpr float kPicturePixelsPerLogical = 2;

// Area-averaging downscale of an RGBA picture: far fewer texels to sample every frame, and
// smoother edges than bilinear sampling of a much larger texture.
SDL_Surface* downscaled(SDL_Surface* source, float factor) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    // Rounded and kept at one or more, so a very thin picture still gives a valid surface: 100
    // texels at factor 0.375 become 38.
    const int width = std::max(1, static_cast<int>(std::lround(rgba->w * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(rgba->h * factor)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        SDL_FreeSurface(rgba);
        return nullptr;
    }
    const auto* in = static_cast<const Uint8*>(rgba->pixels);
    auto* dst = static_cast<Uint8*>(out->pixels);
    // Source texels per output texel. At factor 0.375 it is about 2.67, so output column 0
    // averages source columns 0 and 1, and column 1 averages 2 to 4.
    const float step = 1.0f / factor;
    for (int y = 0; y < height; ++y) {
        // At least one source row is taken, and the box stops at the picture's edge because
        // rounding the size up can carry the last one past it. The count divided by below is
        // therefore never zero.
        const int y0 = static_cast<int>(y * step), y1 = std::min(rgba->h, std::max(y0 + 1, static_cast<int>((y + 1) * step)));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(x * step), x1 = std::min(rgba->w, std::max(x0 + 1, static_cast<int>((x + 1) * step)));
            // Premultiplied sums, so transparent texels do not darken the edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const Uint8* row = in + sy * rgba->pitch;
                for (int sx = x0; sx < x1; ++sx) {
                    const Uint8* p = row + sx * 4;
                    const float alpha = p[3];
                    r += p[0] * alpha;
                    g += p[1] * alpha;
                    b += p[2] * alpha;
                    a += alpha;
                }
            }
            Uint8* q = dst + y * out->pitch + x * 4;
            // Colour is divided by the summed alpha but alpha by the number of texels: one opaque
            // red texel beside a clear one gives full red at alpha 127.
            const float count = static_cast<float>((y1 - y0) * (x1 - x0));
            q[0] = a > 0 ? static_cast<Uint8>(r / a) : 0;
            q[1] = a > 0 ? static_cast<Uint8>(g / a) : 0;
            q[2] = a > 0 ? static_cast<Uint8>(b / a) : 0;
            q[3] = static_cast<Uint8>(a / count);
        }
    }
    SDL_FreeSurface(rgba);
    return out;
}

// Decides whether a picture may be copied without blending. A failed conversion answers false,
// which costs only speed, since blending draws an opaque picture the same.
bool fullyOpaque(SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    // Palette entries and colour keys can make texels transparent without an alpha channel, so
    // those surfaces go on to the texel scan.
    if (!SDL_ISPIXELFORMAT_ALPHA(format) && !SDL_ISPIXELFORMAT_INDEXED(format) && !SDL_HasColorKey(surface)) return true;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    bool opaque = true;
    for (int y = 0; y < rgba->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w && opaque; ++x) opaque = row[x * 4 + 3] == 255;
    }
    SDL_FreeSurface(rgba);
    return opaque;
}

ui::Affine canvasToScreen(const ui::CanvasSize& canvas) { return {1, 0, 0, -1, canvas.width / 2, canvas.height / 2}; }

ui::Affine worldToScreen(const ui::Camera& camera, const ui::CanvasSize& canvas) {
    const float ppu = camera.pixelsPerUnit();
    return {ppu, 0, 0, -ppu, canvas.width / 2 - camera.position.x * ppu, canvas.height / 2 + camera.position.y * ppu};
}

// An upright quad cut to `clip`, its texture coordinates cut alike; false when nothing is left.
// A turned quad (no scrolling strip turns) is kept or dropped whole.
bool clipQuad(DrawQuad& quad, const Area& clip) {
    const Area bounds = quad.bounds();
    if (!bounds.overlaps(clip)) return false;
    SDL_Vertex* v = quad.vertices.data();
    const bool upright = v[0].position.y == v[1].position.y && v[1].position.x == v[2].position.x &&
                         v[2].position.y == v[3].position.y && v[3].position.x == v[0].position.x;
    if (!upright) return true;
    const float width = v[1].position.x - v[0].position.x, height = v[3].position.y - v[0].position.y;
    if (width == 0 || height == 0) return false;
    const float x0 = std::clamp(v[0].position.x, clip.x0, clip.x1), x1 = std::clamp(v[1].position.x, clip.x0, clip.x1);
    const float y0 = std::clamp(v[0].position.y, clip.y0, clip.y1), y1 = std::clamp(v[3].position.y, clip.y0, clip.y1);
    if ((x1 - x0) * width <= 0 || (y1 - y0) * height <= 0) return false;
    const SDL_FPoint uv0 = v[0].tex_coord, uv2 = v[2].tex_coord;
    const auto u = [&](float x) { return uv0.x + (uv2.x - uv0.x) * (x - v[0].position.x) / width; };
    const auto w = [&](float y) { return uv0.y + (uv2.y - uv0.y) * (y - v[0].position.y) / height; };
    const float u0 = u(x0), u1 = u(x1), w0 = w(y0), w1 = w(y1);
    v[0].position = {x0, y0};
    v[1].position = {x1, y0};
    v[2].position = {x1, y1};
    v[3].position = {x0, y1};
    v[0].tex_coord = {u0, w0};
    v[1].tex_coord = {u1, w0};
    v[2].tex_coord = {u1, w1};
    v[3].tex_coord = {u0, w1};
    return true;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::filesystem::path assetDir, FontFiles fonts,
                             ArrivingFiles* arriving)
    : renderer_(renderer), assetDir_(std::move(assetDir)), arriving_(arriving), fonts_(std::move(fonts), arriving) {}

// Must run while the SDL renderer still exists, as destroying a renderer also frees its textures.
SceneRenderer::~SceneRenderer() {
    for (auto& [name, picture] : pictures_)
        if (picture.texture) SDL_DestroyTexture(picture.texture);
    for (auto& [key, text] : texts_) SDL_DestroyTexture(text.texture);
    destroyRetiredTexts();
}

void SceneRenderer::destroyRetiredTexts() {
    for (SDL_Texture* texture : retiredTexts_) SDL_DestroyTexture(texture);
    retiredTexts_.clear();
}

// Output pixels per logical unit: a 540-pixel-wide window showing the 720-wide canvas gives 0.75.
// The fallback of 1 keeps callers from dividing by zero.
float SceneRenderer::pixelDensity() const {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    return sx > 0 ? sx : 1.0f;
}

// Picture textures are sized for one density, so a change discards them all and they reload on
// demand. This must come before a layout adds its first quad, or that quad would keep a destroyed
// texture. Texts stay, because their pixel size is part of their key.
void SceneRenderer::dropPicturesIfScaleChanged() {
    const float density = pixelDensity();
    if (density == picturesDensity_) return;
    for (auto& [name, picture] : pictures_)
        if (picture.texture) SDL_DestroyTexture(picture.texture);
    pictures_.clear();
    picturesDensity_ = density;
}

bool SceneRenderer::preload(const std::string& name) {
    dropPicturesIfScaleChanged();
    if (arriving_ && !pictures_.contains(name) && arriving_->coming(assetDir_ / (name + ".png"))) return false;
    return picture(name).texture != nullptr;
}

void SceneRenderer::filesArrived() {
    std::erase_if(pictures_, [](const auto& entry) { return entry.second.texture == nullptr; });
    for (auto& [key, text] : texts_)
        if (text.texture) retiredTexts_.push_back(text.texture);
    texts_.clear();
    fonts_.filesArrived();
}

void SceneRenderer::layout(const ui::Scene& scene, DrawList& out) {
    destroyRetiredTexts();
    dropPicturesIfScaleChanged();
    out.clear();
    out_ = &out;
    scratch_.clear();
    screen_ = {0, 0, scene.canvas().width, scene.canvas().height};
    collect(*scene.backdropRoot, canvasToScreen(scene.canvas()), 0, screen_, scratch_);
    const std::size_t worldBegin = scratch_.size();
    collect(*scene.worldRoot, worldToScreen(scene.camera, scene.canvas()), 0, screen_, scratch_);
    // Farther (larger z) first, tree order among equals, like sorted transparent sprites.
    std::stable_sort(scratch_.begin() + static_cast<std::ptrdiff_t>(worldBegin), scratch_.end(),
                     [](const Placed& a, const Placed& b) { return a.z > b.z; });
    const std::size_t worldEnd = scratch_.size();
    collect(*scene.uiRoot, canvasToScreen(scene.canvas()), 0, screen_, scratch_);
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        const Placed& placed = scratch_[i];
        clip_ = placed.clip;
        if (placed.node->imageVisual) addImage(*placed.node->imageVisual, placed.toScreen);
        // Texts are canvas elements; the world layer holds only pictures.
        const bool inWorld = i >= worldBegin && i < worldEnd;
        if (placed.node->textVisual && !inWorld) addText(*placed.node->textVisual, placed.toScreen);
    }
    out_ = nullptr;
}

void SceneRenderer::collect(const ui::Node& node, const ui::Affine& parentToScreen, float parentZ, const Area& clip,
                            std::vector<Placed>& out) {
    if (!node.active) return;
    const ui::Affine toScreen = node.localTransform().then(parentToScreen);
    const float z = parentZ + node.localPosition.z;
    if (node.imageVisual || node.textVisual) out.push_back({&node, toScreen, z, clip});
    Area inner = clip;
    if (node.clipsChildren && node.imageVisual) {
        const ui::ImageVisual& image = *node.imageVisual;
        const ui::Vec3 a = toScreen.apply({-image.width / 2, image.height / 2, 0});
        const ui::Vec3 b = toScreen.apply({image.width / 2, -image.height / 2, 0});
        const float inset = node.clipInset * std::fabs(toScreen.a);
        inner.x0 = std::max(clip.x0, std::min(a.x, b.x) + inset);
        inner.x1 = std::min(clip.x1, std::max(a.x, b.x) - inset);
    }
    for (const auto& child : node.children()) collect(*child, toScreen, z, inner, out);
}

void SceneRenderer::addImage(const ui::ImageVisual& image, const ui::Affine& toScreen) {
    // An image without a picture (a slot not filled yet) draws nothing and loads nothing.
    if (image.picture.empty() || image.color.a <= 0 || image.fillAmount <= 0) return;
    const Picture shown = picture(image.picture);
    if (!shown.texture) return;
    if (image.slice > 0) return addSliced(shown, image, toScreen);
    const float fill = std::min(image.fillAmount, 1.0f);
    float u0 = 0, u1 = fill, v0 = 0, v1 = 1;
    if (image.cover && shown.fileWidth > 0 && shown.fileHeight > 0 && image.width > 0 && image.height > 0) {
        // The share of the picture that shows, the rest cut off evenly at both sides.
        const float shape = image.width / image.height;
        const float pictureShape = static_cast<float>(shown.fileWidth) / static_cast<float>(shown.fileHeight);
        const float across = std::min(1.0f, shape / pictureShape), down = std::min(1.0f, pictureShape / shape);
        u0 = (1 - across) / 2;
        u1 = u0 + across * fill;
        v0 = (1 - down) / 2;
        v1 = v0 + down;
    }
    if (image.flipX) std::swap(u0, u1);
    addQuad(shown, toScreen, -image.width / 2, image.height / 2, image.width * fill, image.height, u0, u1,
            image.color, v0, v1);
}

void SceneRenderer::addQuad(const Picture& picture, const ui::Affine& m, float left, float top, float width,
                            float height, float u0, float u1, ui::Color color, float v0, float v1) {
    const SDL_Color tint{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    const ui::Vec3 corners[4] = {m.apply({left, top, 0}), m.apply({left + width, top, 0}),
                                 m.apply({left + width, top - height, 0}), m.apply({left, top - height, 0})};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    // Blending an opaque picture at full alpha gives its own texels: plain copying is cheaper.
    const SDL_BlendMode blend = picture.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    DrawQuad quad{picture.texture, picture.serial, {}, blend};
    for (int i = 0; i < 4; ++i) quad.vertices[i] = {{corners[i].x, corners[i].y}, tint, {us[i], vs[i]}};
    const bool clipped = clip_.x0 > screen_.x0 || clip_.y0 > screen_.y0 || clip_.x1 < screen_.x1 || clip_.y1 < screen_.y1;
    if (clipped ? clipQuad(quad, clip_) : quad.bounds().overlaps(screen_)) out_->push_back(quad);
}

// Pictures come at twice their logical size, so a logical border covers twice its pixels of the
// picture file, whatever size its texture was fitted to.
void SceneRenderer::addSliced(const Picture& shown, const ui::ImageVisual& image, const ui::Affine& toScreen) {
    // Limited to half of each side so that opposite corners meet rather than overlap: a slice of
    // 20 on an image 30 wide gives a border of 15 and an empty middle.
    const float border = std::min({image.slice, image.width / 2, image.height / 2});
    // A slice of 20 on a file 200 pixels wide covers 20 * 2 / 200 = 0.2 of it. The file's width
    // cannot be zero here, since an image without a texture was turned away earlier.
    const float bu = std::min(0.5f, image.slice * kPicturePixelsPerLogical / static_cast<float>(shown.fileWidth));
    const float bv = std::min(0.5f, image.slice * kPicturePixelsPerLogical / static_cast<float>(shown.fileHeight));
    const float xs[4] = {-image.width / 2, -image.width / 2 + border, image.width / 2 - border, image.width / 2};
    const float ys[4] = {image.height / 2, image.height / 2 - border, -image.height / 2 + border, -image.height / 2};
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            addQuad(shown, toScreen, xs[column], ys[row], xs[column + 1] - xs[column], ys[row] - ys[row + 1],
                    us[column], us[column + 1], image.color, vs[row], vs[row + 1]);
}

void SceneRenderer::addText(const ui::TextVisual& text, const ui::Affine& toScreen) {
    if (text.text.empty() || text.color.a <= 0) return;
    const float density = pixelDensity();
    const ui::LaidText laid = fonts_.layOut(text, density);
    float top = laid.height / 2;
    for (const ui::LaidLine& line : laid.lines) {
        float x = text.align == ui::Align::Left    ? 0
                  : text.align == ui::Align::Right ? -line.width
                                                   : -line.width / 2;
        const float baseline = top - line.height;
        for (const ui::LaidRun& run : line.runs) {
            const int pixels = std::max(1, static_cast<int>(std::lround(run.run.size * density)));
            const TextTexture t = textTexture(text.font, text.bold, run.run.underline, pixels, run.run.text);
            const float width = static_cast<float>(t.width) / density, height = static_cast<float>(t.height) / density;
            if (t.texture) addQuad({t.texture, t.serial}, toScreen, x, baseline + height, width, height, 0, 1, text.color);
            x += run.extent.width;
        }
        top -= line.height;
    }
}

SceneRenderer::Picture SceneRenderer::picture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    const auto path = assetDir_ / (name + ".png");
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    int fileWidth = 0, fileHeight = 0;
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
        fileWidth = loaded->w;
        fileHeight = loaded->h;
        // Sized for the screen: never larger than the picture, at most the output's density.
        const float factor = std::min(1.0f, picturesDensity_ / kPicturePixelsPerLogical);
        SDL_Surface* sized = factor < 0.99f ? downscaled(loaded, factor) : nullptr;
        texture = SDL_CreateTextureFromSurface(renderer_, sized ? sized : loaded);
        opaque = fullyOpaque(sized ? sized : loaded);
        if (sized) SDL_FreeSurface(sized);
        SDL_FreeSurface(loaded);
    }
    // On its way: nothing to draw yet, and nothing kept, so the draw after its arrival loads it.
    if (!texture && arriving_ && arriving_->wanted(path)) return {};
    if (!texture)
        Log::error("picture missing: " + path.string() + " (" + IMG_GetError() + ")");
    else
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return pictures_[name] = {texture, ++lastSerial_, opaque, fileWidth, fileHeight};
}

SceneRenderer::TextTexture SceneRenderer::textTexture(const std::string& face, bool bold, bool underline, int pixelSize,
                                                      const std::string& text) {
    const auto key = std::make_tuple(face, bold, underline, pixelSize, text);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    if (texts_.size() >= kMaxCachedTexts) {
        // Quads laid out earlier in this frame may still use them: freed before the next one.
        for (auto& [k, t] : texts_)
            if (t.texture) retiredTexts_.push_back(t.texture);
        texts_.clear();
    }
    TextTexture result;
    if (TTF_Font* f = fonts_.fontFor(face, bold, pixelSize, text)) {
        if (underline) TTF_SetFontStyle(f, TTF_GetFontStyle(f) | TTF_STYLE_UNDERLINE);
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            result.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            result.serial = ++lastSerial_;
            result.width = surface->w;
            result.height = surface->h;
            SDL_FreeSurface(surface);
        }
    }
    texts_[key] = result;
    return result;
}

}  // namespace bp::sdl
