// The login's state across scene loads: the scene that is told of login answers, whether a
// login is on its way, and after a failed one when the next is tried. Scenes loaded after a
// failed login go offline at once instead of waiting for the service again.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/core/clock.h"

namespace bp {

class BackendController;

struct OnlineSession {
    // The back-off between background logins while the service is unreachable.
    static constexpr std::chrono::seconds kFirstRetry{15};
    static constexpr std::chrono::seconds kLongestRetry{300};

    BackendController* listener = nullptr;  // the current scene's controller
    bool loginInFlight = false;
    bool loginFailed = false;         // the last login failed: retried in the background
    bool offlineNoticeShown = false;  // since the last successful login
    std::chrono::seconds retryDelay{0};
    UtcTime nextLogin{};

    void failed(UtcTime now) {
        loginFailed = true;
        retryDelay = retryDelay.count() == 0 ? kFirstRetry : std::min(retryDelay * 2, kLongestRetry);
        nextLogin = now + retryDelay;
    }
    void succeeded() {
        loginFailed = false;
        offlineNoticeShown = false;
        retryDelay = std::chrono::seconds(0);
    }
};

}  // namespace bp
