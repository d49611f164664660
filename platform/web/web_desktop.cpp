#include "platform/web/web_desktop.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace bp::web {
namespace {

EM_JS(int, bp_open_url, (const char* url), {
    return window.open(UTF8ToString(url), "_blank", "noopener") ? 1 : 0;
});

// 0: the share sheet took it; 1: copied; -1: nothing worked.
EM_JS(int, bp_share, (const char* text, const char* url), {
    const words = UTF8ToString(text);
    const link = UTF8ToString(url);
    if (navigator.share) {
        navigator.share({text: words, url: link}).catch((error) => console.info("bobblepip: share", error.name));
        return 0;
    }
    const both = words + "\n" + link;
    if (navigator.clipboard && window.isSecureContext) {
        navigator.clipboard.writeText(both).catch((error) => console.warn("bobblepip: clipboard", error));
        return 1;
    }
    const area = document.createElement("textarea");
    area.value = both;
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    let copied = false;
    try {
        // The copy command takes the current selection, so the text must already be in the
        // document and selected.
        copied = document.execCommand("copy");
    } catch (error) {
        copied = false;
    }
    area.remove();
    return copied ? 1 : -1;
});

EM_JS(char*, bp_preferred_locale, (), {
    const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
    return allocateUTF8(languages[0] || "");
});

EM_JS(void, bp_text_entry, (int on), {
    if (Module["bobblepipTextEntry"]) Module["bobblepipTextEntry"](!!on);
});

EM_JS(int, bp_can_vibrate, (), { return typeof navigator.vibrate === "function" ? 1 : 0; });

EM_JS(void, bp_vibrate, (int milliseconds), {
    if (typeof navigator.vibrate === "function") navigator.vibrate(milliseconds);
});

}  // namespace

bool WebDesktop::canVibrate() const { return bp_can_vibrate() != 0; }

void WebDesktop::vibrate(int milliseconds) { bp_vibrate(milliseconds); }

bool WebDesktop::openUrl(const std::string& url) { return bp_open_url(url.c_str()) != 0; }

// True only when the clipboard way was taken; the share sheet gives false, as does failure.
bool WebDesktop::share(const std::string& text, const std::string& url) { return bp_share(text.c_str(), url.c_str()) == 1; }

std::string WebDesktop::preferredLocale() {
    char* locale = bp_preferred_locale();
    std::string result(locale);
    std::free(locale);
    return result;
}

void WebDesktop::setTextEntry(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    // The page's entry hook is optional; without it only SDL's text input changes.
    bp_text_entry(on);
}

}  // namespace bp::web

// Text from the page's hidden field (phone keyboards, input methods) arrives as SDL's own
// text and key events, so the window back end reads it like a desktop keyboard's.
extern "C" EMSCRIPTEN_KEEPALIVE void bp_web_typed(const char* text) {
    std::string rest(text);
    while (!rest.empty()) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::size_t take = 0;  // whole UTF-8 characters that fit the event
        while (take < rest.size()) {
            const auto lead = static_cast<unsigned char>(rest[take]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // The comparison leaves room for the closing zero: with a 32-byte field, 40 ASCII
            // letters go out as 31 and 9, and three-byte characters go ten to an event.
            if (take + length >= sizeof event.text.text) break;
            take += length;
        }
        // A pass that takes nothing would repeat forever, so it ends the loop.
        if (take == 0) break;
        rest.copy(event.text.text, take);
        SDL_PushEvent(&event);
        rest.erase(0, take);
    }
}

// Sends a key press without a release: any nonzero `enter` is Return, 0 is Backspace. The other
// key fields stay zero.
extern "C" EMSCRIPTEN_KEEPALIVE void bp_web_key(int enter) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = enter ? SDLK_RETURN : SDLK_BACKSPACE;
    SDL_PushEvent(&event);
}
