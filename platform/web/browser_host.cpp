#include "platform/web/browser_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

namespace bp::web {
namespace {

// A frame longer than this (a stall, a missed visibility event) is not all animation time.
constexpr float kLongestStepSeconds = 1.0f;

BrowserHost* theHost = nullptr;

extern "C" void bp_sdl_page_functions();

bool pageHidden() { return EM_ASM_INT({ return document.hidden ? 1 : 0; }) != 0; }

// What the page's safe-area probe says a notch and a home indicator cover, in CSS pixels.
float safeInset(bool top) {
    return static_cast<float>(EM_ASM_DOUBLE(
        {
            const probe = document.getElementById('safe-area');
            if (!probe) return 0;
            const style = getComputedStyle(probe);
            return parseFloat($0 ? style.paddingTop : style.paddingBottom) || 0;
        },
        top ? 1 : 0));
}

}  // namespace

std::unique_ptr<BrowserHost> BrowserHost::open(sdl::WindowOptions options, std::string& error) {
    bp_sdl_page_functions();
    options.waitForEvents = false;
    options.vsync = true;
    options.softwareWithoutGraphicsDevice = false;
    options.width = EM_ASM_INT({ return window.innerWidth; });
    options.height = EM_ASM_INT({ return window.innerHeight; });
    std::unique_ptr<BrowserHost> host(new BrowserHost());
    host->window_ = sdl::SdlHost::open(options, error);
    if (!host->window_) return nullptr;
    theHost = host.get();
    host->window_->setSafeInsets(safeInset(true), safeInset(false));
    host->window_->setHandheld(EM_ASM_INT({ return matchMedia('(pointer: coarse)').matches ? 1 : 0; }) != 0);
    // Every event SDL takes from the page (touch, mouse, keys, resize, visibility) wakes the loop.
    SDL_AddEventWatch(&BrowserHost::onEvent, host.get());
    return host;
}

BrowserHost::~BrowserHost() {
    SDL_DelEventWatch(&BrowserHost::onEvent, this);
    if (timeout_) emscripten_clear_timeout(timeout_);
    theHost = nullptr;
}

int BrowserHost::onEvent(void* host, SDL_Event* event) {
    // SDL marks the end of each poll with an event of its own: no reason for another step.
    if (event->type == SDL_POLLSENTINEL) return 1;
    auto* self = static_cast<BrowserHost*>(host);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN) self->countFromNow_ = true;
    if (event->type == SDL_WINDOWEVENT) self->insetsStale_ = true;  // a turned phone moves its notch
    self->requestFrame();
    return 1;
}

void BrowserHost::wake() {
    if (theHost) theHost->requestFrame();
}

void BrowserHost::compose(std::string text) {
    if (!theHost) return;
    theHost->composing_ = std::move(text);
    theHost->requestFrame();
}

void BrowserHost::filesArrived() {
    window_->filesArrived();
    filesArrived_ = true;
    requestFrame();
}

InputFrame BrowserHost::poll(float maxWaitSeconds) {
    InputFrame input = window_->poll(0);
    input.filesArrived = std::exchange(filesArrived_, false);
    // Browsers hand Enter to text input as "\r" as well as a key.
    std::erase_if(input.typed, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (composing_) {
        input.composing = std::exchange(composing_, std::nullopt);
        input.anyEvent = true;
    }
    requestedWait_ = maxWaitSeconds;
    inputArrived_ = input.anyEvent;
    return input;
}

float BrowserHost::frameSeconds() {
    const double now = emscripten_get_now();
    const float seconds = countFromNow_ ? 0.0f : static_cast<float>((now - lastStepMs_) / 1000.0);
    countFromNow_ = false;
    lastStepMs_ = now;
    return std::min(seconds, kLongestStepSeconds);
}

void BrowserHost::run(std::function<void()> step) {
    step_ = std::move(step);
    requestFrame();
}

void BrowserHost::requestFrame() {
    if (framePending_ || !step_) return;
    framePending_ = true;
    if (timeout_) {
        emscripten_clear_timeout(timeout_);
        timeout_ = 0;
    }
    emscripten_request_animation_frame(
        [](double, void* host) -> EM_BOOL {
            static_cast<BrowserHost*>(host)->tick();
            return EM_FALSE;
        },
        this);
}

// A timer step runs at once, without an animation frame: it usually changes nothing on screen.
void BrowserHost::sleepFor(float seconds) {
    if (framePending_) return;
    timeout_ = emscripten_set_timeout(
        [](void* host) {
            auto* self = static_cast<BrowserHost*>(host);
            self->timeout_ = 0;
            if (!self->framePending_) self->tick();
        },
        seconds * 1000.0, this);
}

void BrowserHost::tick() {
    framePending_ = false;
    // Hidden, nothing runs; the visibility event that shows the page again wakes the loop,
    // and answers that arrived meanwhile wait in the backend client's queue.
    if (pageHidden()) {
        countFromNow_ = true;
        return;
    }
    ++steps_;
    if (insetsStale_) {
        insetsStale_ = false;
        window_->setSafeInsets(safeInset(true), safeInset(false));
    }
    const long drawn = framesDrawn();
    const double started = emscripten_get_now();
    step_();
    if (framesDrawn() > drawn) {
        drawingStepMs_.push_back(static_cast<float>(emscripten_get_now() - started));
        if (drawingStepMs_.size() > kTimedSteps) drawingStepMs_.pop_front();
    }
    if (requestedWait_ <= 0 || inputArrived_)
        requestFrame();
    else
        sleepFor(requestedWait_);
}

}  // namespace bp::web

extern "C" EMSCRIPTEN_KEEPALIVE void bp_web_composing(const char* text) { bp::web::BrowserHost::compose(text); }
