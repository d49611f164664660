#include "platform/sdl/sdl_desktop.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/core/log.h"

namespace bp::sdl {

bool SdlDesktop::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::warning("cannot open " + url + ": " + SDL_GetError());
    return false;
}

// Linux desktops have no share sheet: the text and address go to the clipboard.
bool SdlDesktop::share(const std::string& text, const std::string& url) {
    const std::string both = text + "\n" + url;
    if (SDL_SetClipboardText(both.c_str()) == 0) return true;
    Log::warning(std::string("cannot copy to the clipboard: ") + SDL_GetError());
    return false;
}

std::string SdlDesktop::preferredLocale() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string result;
        // The country is optional, so the result is either like "pt_BR" or just "pt".
        if (locales[0].language) {
            result = locales[0].language;
            if (locales[0].country) result += std::string("_") + locales[0].country;
        }
        // The strings belong to this list, so they are copied into result before it is freed.
        SDL_free(locales);
        if (!result.empty()) return result;
    }
    return environmentLocale();
}

void SdlDesktop::setTextEntry(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

std::string environmentLocale() {
    // The first non-empty variable wins and is returned unparsed, so an encoding suffix such as
    // ".UTF-8" stays on.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

}  // namespace bp::sdl
