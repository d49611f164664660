// What the game asks of the desktop: opening web addresses, sharing a text, the preferred
// locale, text entry for name fields, and a short vibration where the device has one.
#pragma once

#include <string>

namespace bp {

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const std::string& url) = 0;
    // Hands a text and a web address to the desktop's sharing facility; returns what happened
    // for the player ("copied", or empty when it failed).
    virtual bool share(const std::string& text, const std::string& url) = 0;
    // The user's preferred locale, e.g. "ja_JP" or "zh-Hant"; empty when unknown.
    virtual std::string preferredLocale() = 0;
    virtual void setTextEntry(bool on) = 0;
    // Whether vibrate() can be felt (a phone's browser); a desktop has nothing to shake.
    virtual bool canVibrate() const = 0;
    virtual void vibrate(int milliseconds) = 0;
};

}  // namespace bp
