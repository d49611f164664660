/*
 * Queues ad events under a lock and hands them to the listener in order.
 */
#include "platform/ads/ad_client.h"

#include <thread>

namespace bp {

void AdClient::report(AdUnit unit, AdEvent event) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(unit, event);
}

void AdClient::deliver() {
    std::deque<std::pair<AdUnit, AdEvent>> ready;
    {
        std::lock_guard lock(mutex_);
        // The listener runs after the lock is released, so a handler may cause another report
        // without deadlock; that event waits for the next deliver().
        ready.swap(queue_);
    }
    for (const auto& [unit, event] : ready)
        if (listener_) listener_(unit, event);
}

void ScriptedAdClient::reportFromAnotherThread(AdUnit unit, AdEvent event) {
    std::thread([this, unit, event] { report(unit, event); }).join();
}

void ScriptedAdClient::frame(float seconds) {
    clock_ += seconds;
    // Steps fire from the front, so they must be added in time order.
    while (!script_.empty() && script_.front().at <= clock_) {
        report(script_.front().unit, script_.front().event);
        script_.pop_front();
    }
}

}  // namespace bp
