// Desktop services through SDL: the browser, the clipboard as the share facility, the
// preferred locales and text entry.
#pragma once

#include "platform/core/desktop.h"

namespace bp::sdl {

class SdlDesktop final : public Desktop {
public:
    bool openUrl(const std::string& url) override;
    bool share(const std::string& text, const std::string& url) override;
    std::string preferredLocale() override;
    void setTextEntry(bool on) override;
    bool canVibrate() const override { return false; }
    void vibrate(int) override {}
};

// The locale from the environment (LC_ALL, LC_MESSAGES, LANG), as the C library reads it.
std::string environmentLocale();

}  // namespace bp::sdl
