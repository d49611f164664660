// What the HTTP front end allows a client: sizes, times and connection counts. Every one is a
// setting (flags of bobblepip-server); the defaults are the documented ones.
#pragma once

#include <chrono>
#include <cstddef>

namespace bp::server {

struct HttpLimits {
    std::size_t maxRequestLineBytes = 8 * 1024;  // longer: 414
    std::size_t maxHeaderLineBytes = 8 * 1024;   // one header line longer: 431
    std::size_t maxHeaderBytes = 32 * 1024;      // all header lines together: 431
    std::size_t maxBodyBytes = 16 * 1024;        // announced or received: 413 (the API's limit)
    // From a request's first byte to the end of its header; then the connection is closed.
    std::chrono::milliseconds headerTimeout{10'000};
    // Each of: receiving a body and running the handler (then 503).
    std::chrono::milliseconds requestTimeout{10'000};
    // Sending an answer, as slow as a phone network: the client must take some of it within each
    // sendTimeout, and all of it within requestTimeout + its size at minSendBytesPerSecond, so a
    // reader that stalls or trickles cannot hold a connection for long.
    std::chrono::milliseconds sendTimeout{10'000};
    std::size_t minSendBytesPerSecond = 4 * 1024;
    std::chrono::milliseconds keepAliveIdle{5'000};  // between requests on one connection
    std::size_t maxConnections = 10'000;             // when full the oldest idle one is closed
    std::size_t maxQueuedRequests = 1'024;           // waiting for a worker thread; more: 503
    // On stop: how long requests in flight may take to finish before every connection is closed.
    std::chrono::milliseconds shutdownGrace{5'000};
    // After a final answer: how long the rest of what the client sends is read and dropped, so
    // that closing does not reset the connection before the client has read the answer.
    std::chrono::milliseconds lingerTime{1'000};
};

}  // namespace bp::server
