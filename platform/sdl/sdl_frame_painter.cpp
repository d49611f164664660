#include "platform/sdl/sdl_frame_painter.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>

#include "platform/ui/scene.h"

namespace bp::sdl {
namespace {

constexpr SDL_Color kClearColor{40, 30, 34, 255};
// Each repaint area costs a fill and a pass over the quads: a few areas, joined when close.
constexpr std::size_t kMaxAreas = 6;
constexpr float kJoinSlack = 48 * 48;
// Past this share of the canvas a whole frame is as cheap as its parts.
constexpr float kWholeFrameShare = 0.7f;

// SDL's software renderer takes a quad for a rectangle copy, which loses the alpha of texture
// parts stretched upwards (nine-slice middles), and its triangle blitter reads far outside the
// texture on triangles large on screen or in their texture: there every quad is drawn as
// separate triangles, in tiles no larger than these.
constexpr float kLargestTileOutputPixels = 256;
constexpr float kLargestTileTexels = 512;
// Upright quads are copied by its blitters instead, an order of magnitude faster, onto the
// same pixels; a scaled one larger than this on screen goes as triangles.
constexpr int kLargestStretchedPixels = 1024 * 1024;
// Rows SDL adds below each turned copy it allocates.
constexpr int kRotationGuardRows = 2;

bool softwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string(info.name) == "software";
}


bool isSoftwareRasteriser(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

std::string glRendererName() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
    return name ? name : "";
}

Uint32 argb(SDL_Color c) { return 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b; }

// Presents two colours in turn, reading the back buffer after each: a swap chain would hand
// back an older or blank buffer.
bool presentsKeepColours(SDL_Renderer* renderer) {
    const SDL_Color nearClear{static_cast<Uint8>(kClearColor.r + 1), kClearColor.g, kClearColor.b, 255};
    for (const SDL_Color color : {nearClear, kClearColor}) {
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        const SDL_Rect corner{0, 0, 1, 1};
        Uint32 read = 0;
        if (SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_ARGB8888, &read, sizeof read) != 0) return false;
        if ((read | 0xFF000000u) != argb(color)) return false;
    }
    return true;
}

}  // namespace

bool presentKeepsBackBuffer(SDL_Renderer* renderer) {
    if (!softwareRenderer(renderer) && !isSoftwareRasteriser(glRendererName())) return false;
    // A window resized while it opens (window managers do) gets new buffers once: try again.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
        if (presentsKeepColours(renderer)) return true;
    return false;
}

FramePainter::FramePainter(SDL_Renderer* renderer, SceneRenderer& layout, bool partialRepaints)
    : renderer_(renderer),
      layout_(layout),
      partialRepaints_(partialRepaints),
      softwareRenderer_(softwareRenderer(renderer)) {}

FramePainter::~FramePainter() {
    for (auto& [format, texture] : stretchTargets_) SDL_DestroyTexture(texture);
}

void FramePainter::paint(const ui::Scene& scene) {
    layout_.layout(scene, next_);
    canvas_ = {0, 0, scene.canvas().width, scene.canvas().height};
    if (outputResized()) wholeNeeded_ = true;
    std::vector<Area> areas;
    if (!wholeNeeded_) {
        areas = coveringAreas(changedAreas(shown_, next_), kMaxAreas, kJoinSlack);
        std::erase_if(areas, [this](const Area& area) { return !area.overlaps(canvas_); });
        // The window already shows this frame, whether it repaints in part or whole.
        if (areas.empty()) return;
    }
    if (!partialRepaints_ || wholeNeeded_) {
        paintWhole();
    } else {
        const float changed = std::accumulate(areas.begin(), areas.end(), 0.0f,
                                              [](float sum, const Area& area) { return sum + area.size(); });
        if (changed > kWholeFrameShare * canvas_.size())
            paintWhole();
        else
            paintAreas(areas);
    }
    present();
}

bool FramePainter::paintAndRead(const ui::Scene& scene, SDL_Surface& into) {
    layout_.layout(scene, next_);
    canvas_ = {0, 0, scene.canvas().width, scene.canvas().height};
    outputResized();
    paintWhole();
    // Without the logical size the viewport is the whole output, letterbox bars included.
    int logicalWidth = 0, logicalHeight = 0;
    SDL_RenderGetLogicalSize(renderer_, &logicalWidth, &logicalHeight);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, into.format->format, into.pixels, into.pitch) == 0;
    SDL_RenderSetLogicalSize(renderer_, logicalWidth, logicalHeight);
    present();
    return read;
}

bool FramePainter::outputResized() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (width == outputWidth_ && height == outputHeight_) return false;
    outputWidth_ = width;
    outputHeight_ = height;
    return true;
}

void FramePainter::present() {
    SDL_RenderPresent(renderer_);
    std::swap(shown_, next_);
    wholeNeeded_ = false;
}

void FramePainter::paintWhole() {
    SDL_SetRenderDrawColor(renderer_, kClearColor.r, kClearColor.g, kClearColor.b, kClearColor.a);
    SDL_RenderClear(renderer_);
    drawQuads(nullptr);
}

void FramePainter::paintAreas(const std::vector<Area>& areas) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, kClearColor.r, kClearColor.g, kClearColor.b, kClearColor.a);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    scaleX = std::max(scaleX, 0.01f);
    scaleY = std::max(scaleY, 0.01f);
    for (const Area& area : areas) {
        const SDL_Rect clip = clipRectFor(area, scaleX, scaleY);
        SDL_RenderSetClipRect(renderer_, &clip);
        // Wider than the clip, which rounds to whole output pixels, so every clipped pixel is reset.
        const int slack = static_cast<int>(std::ceil(2 / std::min(scaleX, scaleY)));
        const SDL_Rect fill{clip.x - slack, clip.y - slack, clip.w + 2 * slack, clip.h + 2 * slack};
        SDL_RenderFillRect(renderer_, &fill);
        // The clip rounds outwards by up to an output pixel: quads just beside it count too.
        const Area within{static_cast<float>(fill.x), static_cast<float>(fill.y), static_cast<float>(fill.x + fill.w),
                          static_cast<float>(fill.y + fill.h)};
        drawQuads(&within);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void FramePainter::drawQuads(const Area* within) {
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    for (const DrawQuad& quad : next_) {
        if (within && !quad.bounds().overlaps(*within)) continue;
        SDL_SetTextureBlendMode(quad.texture, quad.blend);
        if (!softwareRenderer_) {
            SDL_RenderGeometry(renderer_, quad.texture, quad.vertices.data(), 4, kIndices, 6);
            continue;
        }
        if (const std::optional<UprightCopy> upright = uprightCopy(quad); upright && copy(quad, *upright)) continue;
        if (const std::optional<TurnedCopy> turned = turnedCopy(quad)) {
            copyTurned(quad, *turned);
            continue;
        }
        drawTiled(quad, tilesFor(quad));
    }
}

// The output pixels are those the triangles would cover: from each edge's position truncated
// to whole pixels, as SDL's triangle set-up truncates it, to the next edge's.
std::optional<FramePainter::UprightCopy> FramePainter::uprightCopy(const DrawQuad& quad) const {
    const auto& v = quad.vertices;
    const bool upright = v[0].position.y == v[1].position.y && v[1].position.x == v[2].position.x &&
                         v[2].position.y == v[3].position.y && v[3].position.x == v[0].position.x &&
                         v[0].position.x < v[1].position.x && v[0].position.y < v[3].position.y;
    const bool unmirrored = v[0].tex_coord.y == v[1].tex_coord.y && v[1].tex_coord.x == v[2].tex_coord.x &&
                            v[2].tex_coord.y == v[3].tex_coord.y && v[3].tex_coord.x == v[0].tex_coord.x &&
                            v[0].tex_coord.x < v[1].tex_coord.x && v[0].tex_coord.y < v[3].tex_coord.y;
    if (!upright || !unmirrored) return std::nullopt;
    int width = 0, height = 0;
    SDL_QueryTexture(quad.texture, nullptr, nullptr, &width, &height);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const auto texel = [](float coordinate, int size) { return static_cast<int>(coordinate * static_cast<float>(size)); };
    const auto pixel = [](float position, float scale) { return static_cast<int>(position * scale); };
    UprightCopy copy;
    copy.texels.x = texel(v[0].tex_coord.x, width);
    copy.texels.y = texel(v[0].tex_coord.y, height);
    copy.texels.w = texel(v[1].tex_coord.x, width) - copy.texels.x;
    copy.texels.h = texel(v[3].tex_coord.y, height) - copy.texels.y;
    copy.pixels.x = pixel(v[0].position.x, scaleX);
    copy.pixels.y = pixel(v[0].position.y, scaleY);
    copy.pixels.w = pixel(v[1].position.x, scaleX) - copy.pixels.x;
    copy.pixels.h = pixel(v[3].position.y, scaleY) - copy.pixels.y;
    if (copy.texels.w <= 0 || copy.texels.h <= 0 || copy.pixels.w <= 0 || copy.pixels.h <= 0) return std::nullopt;
    return copy;
}

bool FramePainter::copy(const DrawQuad& quad, const UprightCopy& copy) {
    SDL_Texture* source = quad.texture;
    SDL_Rect texels = copy.texels;
    if (texels.w != copy.pixels.w || texels.h != copy.pixels.h) {
        if (copy.pixels.w * copy.pixels.h > kLargestStretchedPixels) return false;
        Uint32 format = 0;
        SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
        SDL_Texture* stretched = stretchTarget(format, copy.pixels.w, copy.pixels.h);
        if (!stretched) return false;
        SDL_SetRenderTarget(renderer_, stretched);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
        texels = {0, 0, copy.pixels.w, copy.pixels.h};
        SDL_RenderCopy(renderer_, source, &copy.texels, &texels);
        SDL_SetRenderTarget(renderer_, nullptr);
        source = stretched;
        SDL_SetTextureBlendMode(source, quad.blend);
    }
    const SDL_Color tint = quad.vertices[0].color;
    SDL_SetTextureColorMod(source, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(source, tint.a);
    // In output pixels, as the triangles' corners were truncated to them.
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderCopy(renderer_, source, &texels, &copy.pixels);
    SDL_RenderSetScale(renderer_, scaleX, scaleY);
    return true;
}

std::optional<FramePainter::TurnedCopy> FramePainter::turnedCopy(const DrawQuad& quad) const {
    const auto& v = quad.vertices;
    const bool texturedAsARectangle = v[0].tex_coord.y == v[1].tex_coord.y && v[1].tex_coord.x == v[2].tex_coord.x &&
                                      v[2].tex_coord.y == v[3].tex_coord.y && v[3].tex_coord.x == v[0].tex_coord.x &&
                                      v[0].tex_coord.x != v[1].tex_coord.x && v[0].tex_coord.y < v[3].tex_coord.y;
    if (!texturedAsARectangle) return std::nullopt;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const double ax = (v[1].position.x - v[0].position.x) * scaleX, ay = (v[1].position.y - v[0].position.y) * scaleY;
    const double bx = (v[3].position.x - v[0].position.x) * scaleX, by = (v[3].position.y - v[0].position.y) * scaleY;
    const double across = std::hypot(ax, ay), down = std::hypot(bx, by);
    // Only rectangles turn: a skew (a turned child of an unevenly scaled parent) stays triangles.
    if (std::abs(ax * bx + ay * by) > 1e-3 * across * down || ax * by - ay * bx <= 0) return std::nullopt;
    int width = 0, height = 0;
    SDL_QueryTexture(quad.texture, nullptr, nullptr, &width, &height);
    const float u0 = std::min(v[0].tex_coord.x, v[1].tex_coord.x), u1 = std::max(v[0].tex_coord.x, v[1].tex_coord.x);
    TurnedCopy copy;
    copy.texels.x = static_cast<int>(u0 * static_cast<float>(width));
    copy.texels.y = static_cast<int>(v[0].tex_coord.y * static_cast<float>(height));
    copy.texels.w = static_cast<int>(u1 * static_cast<float>(width)) - copy.texels.x;
    copy.texels.h = static_cast<int>(v[3].tex_coord.y * static_cast<float>(height)) - copy.texels.y;
    copy.pixels.w = static_cast<int>(std::lround(across));
    copy.pixels.h = static_cast<int>(std::lround(down));
    if (copy.texels.w <= 0 || copy.texels.h <= 0 || copy.pixels.w <= 0 || copy.pixels.h <= 0) return std::nullopt;
    // SDL turns a copy of the picture at its size on screen, in its bounding box: past the size
    // the system maps afresh for each allocation, every draw would fault its pages in again.
    const double cosine = std::abs(ax) / across, sine = std::abs(ay) / across;
    const double boxWidth = copy.pixels.w * cosine + copy.pixels.h * sine + 2;
    const double boxHeight = copy.pixels.w * sine + copy.pixels.h * cosine + 2 + kRotationGuardRows;
    if (std::max(boxWidth * boxHeight, double(copy.pixels.w) * copy.pixels.h) * 4 >= kMappedAllocationBytes) return std::nullopt;
    const double centreX = (v[0].position.x + v[2].position.x) / 2.0 * scaleX, centreY = (v[0].position.y + v[2].position.y) / 2.0 * scaleY;
    copy.pixels.x = static_cast<int>(std::lround(centreX - copy.pixels.w / 2.0));
    copy.pixels.y = static_cast<int>(std::lround(centreY - copy.pixels.h / 2.0));
    copy.degrees = std::atan2(ay, ax) * 180 / std::numbers::pi;
    // Whole quarter turns are exact copies of texels: keep them from missing by a rounding.
    const double quarters = std::round(copy.degrees / 90);
    if (std::abs(copy.degrees - quarters * 90) < 1e-3) copy.degrees = quarters * 90;
    copy.flip = v[0].tex_coord.x > v[1].tex_coord.x ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    return copy;
}

void FramePainter::copyTurned(const DrawQuad& quad, const TurnedCopy& copy) {
    const SDL_Color tint = quad.vertices[0].color;
    SDL_SetTextureColorMod(quad.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(quad.texture, tint.a);
    SDL_SetTextureScaleMode(quad.texture, SDL_ScaleModeNearest);
    // Turning leaves transparent corners: an opaque picture blends alike.
    SDL_SetTextureBlendMode(quad.texture, SDL_BLENDMODE_BLEND);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderCopyEx(renderer_, quad.texture, &copy.texels, &copy.pixels, copy.degrees, nullptr, copy.flip);
    SDL_RenderSetScale(renderer_, scaleX, scaleY);
}

SDL_Texture* FramePainter::stretchTarget(Uint32 format, int width, int height) {
    SDL_Texture*& target = stretchTargets_[format];
    int targetWidth = 0, targetHeight = 0;
    if (target) SDL_QueryTexture(target, nullptr, nullptr, &targetWidth, &targetHeight);
    if (target && targetWidth >= width && targetHeight >= height) return target;
    if (target) SDL_DestroyTexture(target);
    target = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, std::max(width, targetWidth),
                               std::max(height, targetHeight));
    return target;
}

int FramePainter::tilesFor(const DrawQuad& quad) const {
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    const Area bounds = quad.bounds();
    const float output = std::max((bounds.x1 - bounds.x0) * scaleX, (bounds.y1 - bounds.y0) * scaleY);
    int width = 0, height = 0;
    SDL_QueryTexture(quad.texture, nullptr, nullptr, &width, &height);
    const float texels = static_cast<float>(std::max(width, height));
    return std::max(1, static_cast<int>(std::ceil(std::max(output / kLargestTileOutputPixels, texels / kLargestTileTexels))));
}

// The quad as tiles x tiles smaller quads, corners and texture coordinates interpolated.
void FramePainter::drawTiled(const DrawQuad& quad, int tiles) {
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    const auto& q = quad.vertices;
    const auto mix = [](const SDL_Vertex& a, const SDL_Vertex& b, float s) {
        SDL_Vertex v = a;
        v.position = {a.position.x + (b.position.x - a.position.x) * s, a.position.y + (b.position.y - a.position.y) * s};
        v.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * s,
                       a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * s};
        return v;
    };
    const auto at = [&](int i, int j) {
        const float s = static_cast<float>(i) / tiles, t = static_cast<float>(j) / tiles;
        return mix(mix(q[0], q[1], s), mix(q[3], q[2], s), t);
    };
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j) {
            const SDL_Vertex tile[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            SDL_RenderGeometry(renderer_, quad.texture, tile, 4, kIndices, 3);
            SDL_RenderGeometry(renderer_, quad.texture, tile, 4, kIndices + 3, 3);
        }
}

// The clip rectangle is given in logical pixels and its corner and size are each rounded down
// to whole output pixels: a margin of a few output pixels keeps every pixel the area touches
// inside it. It may reach past the canvas, where the viewport stops all drawing anyway.
SDL_Rect FramePainter::clipRectFor(const Area& area, float scaleX, float scaleY) const {
    const float marginX = std::ceil(3 / scaleX), marginY = std::ceil(3 / scaleY);
    const int x0 = static_cast<int>(std::max(canvas_.x0, std::floor(area.x0) - marginX));
    const int y0 = static_cast<int>(std::max(canvas_.y0, std::floor(area.y0) - marginY));
    const int x1 = static_cast<int>(std::min(canvas_.x1, std::ceil(area.x1)) + marginX);
    const int y1 = static_cast<int>(std::min(canvas_.y1, std::ceil(area.y1)) + marginY);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace bp::sdl
