// The open connections of one listener: their number against the limit, and the ones waiting
// for their client (idle between requests, or sending one) in the order they began to wait,
// so that a full table closes the oldest waiting one to make room.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "server/core/metrics.h"

namespace bp::server {

class HttpConnection;

class ConnectionTable {
public:
    ConnectionTable(std::size_t limit, Gauge& open) : limit_(limit), open_(open) {}

    // Adds `connection`. When the table is full, the oldest waiting connection is taken out
    // and returned in `evicted` for its owner to close; false when none is waiting (refused).
    bool admit(const std::shared_ptr<HttpConnection>& connection, std::shared_ptr<HttpConnection>& evicted);
    // Marks a connection as waiting for its client (evictable); `first` puts it at the head.
    void waiting(HttpConnection* connection, bool first = false);
    // Marks it as busy with a request (handler or answer): never evicted.
    void busy(HttpConnection* connection);
    void remove(HttpConnection* connection);

    std::vector<std::shared_ptr<HttpConnection>> all() const;
    // True when every connection has gone before `deadline`.
    bool waitUntilEmpty(std::chrono::steady_clock::time_point deadline);

private:
    struct Entry {
        std::weak_ptr<HttpConnection> connection;
        std::list<HttpConnection*>::iterator waitingAt;
        bool waiting = false;
    };

    std::size_t limit_;
    Gauge& open_;
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::unordered_map<HttpConnection*, Entry> entries_;
    std::list<HttpConnection*> waiting_;  // oldest first
};

}  // namespace bp::server
