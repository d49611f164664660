#include "platform/sdl/sdl_host.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ui/scene.h"

namespace bp::sdl {
namespace {

Uint32 wakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Whether the machine has a graphics device to render with (a DRM render or card node).
bool graphicsDevicePresent() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
}

// Without a graphics device OpenGL is Mesa's software rasteriser (a virtual X server, a VM, a
// container): it maps LLVM and keeps compiled shaders, some 70 MB, to draw what SDL's own
// software renderer draws at the same CPU cost. A render driver chosen in the environment stands.
void preferSoftwareRenderingWithoutAGraphicsDevice() {
    if (std::getenv("SDL_RENDER_DRIVER") || graphicsDevicePresent()) return;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(const WindowOptions& options, std::string& error) {
    // Mesa's llvmpipe starts a rasteriser thread per core. Our frames mostly repaint small
    // areas, where handing them to many threads costs more CPU than it saves. A choice made in
    // the environment stands; other drivers never read this.
    setenv("LP_NUM_THREADS", "2", 0);
    if (options.softwareWithoutGraphicsDevice) preferSoftwareRenderingWithoutAGraphicsDevice();
    // Pictures are decoded into large buffers freed soon after. glibc would move its mmap
    // threshold up past them after the first free and serve the next ones from the heap, which
    // then stays as large as the loading's peak; a fixed threshold gives each back at once.
    mallopt(M_MMAP_THRESHOLD, kMappedAllocationBytes);
    // Only what the game uses: a joystick subsystem would make the idle wait poll.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

    std::unique_ptr<SdlHost> host(new SdlHost());
    host->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!host->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    host->renderer_ = SDL_CreateRenderer(host->window_, -1, flags);
    if (!host->renderer_) host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!host->renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    const bool partialRepaints = presentKeepsBackBuffer(host->renderer_);
    host->fitCanvas();
    if (SDL_Surface* icon = IMG_Load((options.assetDir / "ui/icon.png").c_str())) {
        SDL_SetWindowIcon(host->window_, icon);
        SDL_FreeSurface(icon);
    }
    host->sceneRenderer_ = std::make_unique<SceneRenderer>(host->renderer_, options.assetDir, options.fonts, options.arriving);
    host->waitForEvents_ = options.waitForEvents;
    host->painter_ = std::make_unique<FramePainter>(host->renderer_, *host->sceneRenderer_, partialRepaints);
    wakeEventType();
    SDL_StopTextInput();  // on only while a name field is being edited
    return host;
}

SdlHost::~SdlHost() {
    painter_.reset();
    sceneRenderer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

void SdlHost::wake() {
    SDL_Event event{};
    event.type = wakeEventType();
    SDL_PushEvent(&event);
}

InputFrame SdlHost::poll(float maxWaitSeconds) {
    // Even when animating, no more than one frame per display refresh: where presenting does
    // not wait for the display (a virtual X server), the loop must not spin.
    constexpr float kFrameSeconds = 1.0f / 60.0f;
    const float sinceLastPoll = std::chrono::duration<float>(std::chrono::steady_clock::now() - lastPoll_).count();
    maxWaitSeconds = std::max(maxWaitSeconds, kFrameSeconds - sinceLastPoll);
    InputFrame frame;
    SDL_Event event;
    bool got = false;
    if (waitForEvents_ && maxWaitSeconds > 0.0005f) {
        const int ms = static_cast<int>(std::min(maxWaitSeconds, 3600.0f) * 1000.0f + 0.5f);
        got = SDL_WaitEventTimeout(&event, std::max(ms, 1)) != 0;
        if (got) handle(event, frame);
    }
    while (SDL_PollEvent(&event)) handle(event, frame);
    lastPoll_ = std::chrono::steady_clock::now();
    frame.pointerHeld = held_;
    frame.pointerX = pointerX_;
    frame.pointerY = pointerY_;
    return frame;
}

void SdlHost::handle(const SDL_Event& event, InputFrame& frame) {
    frame.anyEvent = true;
    switch (event.type) {
        case SDL_QUIT:
            frame.quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindow(event.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            painter_->repaintAll();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                pointerTo(static_cast<float>(event.button.x), static_cast<float>(event.button.y), frame);
                held_ = true;
                frame.pointerPressed = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && held_) {
                pointerTo(static_cast<float>(event.button.x), static_cast<float>(event.button.y), frame);
                held_ = false;
                frame.pointerReleased = true;
            }
            break;
        case SDL_MOUSEMOTION:
            pointerTo(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), frame);
            break;
        case SDL_FINGERDOWN:
            touchTo(event.tfinger.x, event.tfinger.y, frame);
            held_ = true;
            frame.pointerPressed = true;
            break;
        case SDL_FINGERMOTION:
            touchTo(event.tfinger.x, event.tfinger.y, frame);
            break;
        case SDL_FINGERUP:
            touchTo(event.tfinger.x, event.tfinger.y, frame);
            held_ = false;
            frame.pointerReleased = true;
            break;
        case SDL_MOUSEWHEEL:
            frame.wheel += event.wheel.preciseY;
            break;
        case SDL_TEXTINPUT:
            frame.typed += event.text.text;
            break;
        case SDL_TEXTEDITING:
            frame.composing = event.edit.text;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE) frame.backspace = true;
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) frame.enter = true;
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_LEFT) frame.leftReleased = true;
            if (event.key.keysym.sym == SDLK_RIGHT) frame.rightReleased = true;
            if (event.key.keysym.sym == SDLK_ESCAPE) frame.backReleased = true;
            if (event.key.keysym.sym == SDLK_F12) frame.screenshotReleased = true;
            break;
        default:
            break;
    }
}

// What the window showed may be gone: drawn while hidden, uncovered, or of another size.
void SdlHost::handleWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            painter_->repaintAll();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            fitCanvas();
            painter_->repaintAll();
            break;
        default:
            break;
    }
}

void SdlHost::setSafeInsets(float top, float bottom) {
    insetTop_ = top;
    insetBottom_ = bottom;
    fitCanvas();
}

void SdlHost::setHandheld(bool handheld) {
    handheld_ = handheld;
    fitCanvas();
}

// The canvas takes the window's shape; its logical size is whole pixels, so SDL's mapping of
// pointers and its viewport agree with it.
void SdlHost::fitCanvas() {
    // Below this height in points a sideways phone shows the design area too small to read.
    constexpr int kLowestReadablePoints = 500;
    int width = 0, height = 0, points = 0, heightPoints = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_GetWindowSize(window_, &points, &heightPoints);
    const float pixelsPerPoint = points > 0 ? static_cast<float>(width) / static_cast<float>(points) : 1.0f;
    const ui::CanvasSize fitted = ui::canvasFor(static_cast<float>(width), static_cast<float>(height),
                                                insetTop_ * pixelsPerPoint, insetBottom_ * pixelsPerPoint);
    const int logicalWidth = std::max(1, static_cast<int>(std::lround(fitted.width)));
    const int logicalHeight = std::max(1, static_cast<int>(std::lround(fitted.height)));
    SDL_RenderSetLogicalSize(renderer_, logicalWidth, logicalHeight);
    canvas_ = {static_cast<float>(logicalWidth), static_cast<float>(logicalHeight), fitted.safeTop, fitted.safeBottom,
               handheld_ && width > height && heightPoints < kLowestReadablePoints};
}

// Mouse events come in logical (canvas) coordinates because a logical size is set.
void SdlHost::pointerTo(float x, float y, InputFrame&) {
    pointerX_ = x;
    pointerY_ = y;
}

// SDL's renderer has already mapped fingers into the logical viewport: 0..1 across the canvas,
// letterbox bars excluded.
void SdlHost::touchTo(float nx, float ny, InputFrame& frame) {
    pointerTo(nx * canvas_.width, ny * canvas_.height, frame);
}

float SdlHost::frameSeconds() {
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    // A long idle wait is not animation time: cap a frame like an engine would.
    return std::min(seconds, 1.0f);
}

void SdlHost::draw(const ui::Scene& scene) {
    painter_->paint(scene);
    ++framesDrawn_;
}

}  // namespace bp::sdl
