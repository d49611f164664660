// What the game asks of its surroundings, in a browser: links in a new tab, the share sheet
// (or the clipboard), the browser's first language, and the phone's keyboard for name fields.
#pragma once

#include "platform/core/desktop.h"

namespace bp::web {

class WebDesktop final : public Desktop {
public:
    bool openUrl(const std::string& url) override;
    // With a share sheet the sheet is the player's feedback and this returns false; without
    // one the text goes to the clipboard and this returns true, so the game says "copied".
    bool share(const std::string& text, const std::string& url) override;
    // navigator.languages[0], e.g. "ja-JP" or "zh-Hant-TW".
    std::string preferredLocale() override;
    // Focuses the page's hidden text field, so a phone shows its keyboard and its input methods.
    void setTextEntry(bool on) override;
    // navigator.vibrate, where the browser offers it.
    bool canVibrate() const override;
    void vibrate(int milliseconds) override;
};

}  // namespace bp::web
