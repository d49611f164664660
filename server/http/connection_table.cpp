// One lock over a map of entries and an intrusive order of the waiting ones.
#include "server/http/connection_table.h"

#include "server/http/http_connection.h"

namespace bp::server {

bool ConnectionTable::admit(const std::shared_ptr<HttpConnection>& connection, std::shared_ptr<HttpConnection>& evicted) {
    std::lock_guard lock(mutex_);
    while (entries_.size() >= limit_ && !evicted) {
        if (waiting_.empty()) return false;
        HttpConnection* oldest = waiting_.front();
        waiting_.pop_front();
        const auto it = entries_.find(oldest);
        evicted = it->second.connection.lock();  // empty when it is being destroyed right now
        entries_.erase(it);
    }
    entries_.emplace(connection.get(), Entry{connection, waiting_.end(), false});
    open_.set(static_cast<double>(entries_.size()));
    return true;
}

// Repeated calls without first keep the original place, so a connection cannot look younger by
// reporting again. An evicted connection is no longer found and is ignored.
void ConnectionTable::waiting(HttpConnection* connection, bool first) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(connection);
    if (it == entries_.end()) return;
    Entry& entry = it->second;
    if (entry.waiting) {
        if (!first) return;
        waiting_.erase(entry.waitingAt);
    }
    // List iterators survive insertions and removals elsewhere, so the stored position allows
    // removal without a search.
    entry.waitingAt = first ? waiting_.insert(waiting_.begin(), connection) : waiting_.insert(waiting_.end(), connection);
    entry.waiting = true;
}

void ConnectionTable::busy(HttpConnection* connection) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(connection);
    if (it == entries_.end() || !it->second.waiting) return;
    waiting_.erase(it->second.waitingAt);
    it->second.waiting = false;
}

void ConnectionTable::remove(HttpConnection* connection) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(connection);
    if (it == entries_.end()) return;
    if (it->second.waiting) waiting_.erase(it->second.waitingAt);
    entries_.erase(it);
    open_.set(static_cast<double>(entries_.size()));
    if (entries_.empty()) emptied_.notify_all();
}

std::vector<std::shared_ptr<HttpConnection>> ConnectionTable::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<HttpConnection>> connections;
    connections.reserve(entries_.size());
    // Connections already being destroyed are skipped; the others are kept alive by the returned
    // pointers after the lock is released.
    for (const auto& [raw, entry] : entries_)
        if (auto connection = entry.connection.lock()) connections.push_back(std::move(connection));
    return connections;
}

bool ConnectionTable::waitUntilEmpty(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so an empty table gives true even when the deadline
    // has passed.
    return emptied_.wait_until(lock, deadline, [this] { return entries_.empty(); });
}

}  // namespace bp::server
