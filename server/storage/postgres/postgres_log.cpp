#include "server/storage/postgres/postgres_log.h"

#include <spdlog/spdlog.h>

namespace bp::server {

void ThrottledWarning::note(const std::function<std::string(std::int64_t)>& text) {
    std::int64_t events = 0;
    {
        std::lock_guard lock(mutex_);
        ++events_;
        const auto now = std::chrono::steady_clock::now();
        if (logged_ && now - last_ < period_) return;
        logged_ = true;
        last_ = now;
        events = events_;
        events_ = 0;
    }
    spdlog::warn("{}", text(events));
}

}  // namespace bp::server
