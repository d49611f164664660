// The web's transport to the online service: the browser's fetch, with the total time-out as
// an abort. Answers come back on the main thread between frames, exactly once per exchange.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "platform/http/http_transport.h"

namespace bp::web {

class FetchTransport final : public HttpTransport {
public:
    // fetch hides the connection step, so one time-out covers connecting and answering.
    FetchTransport(std::string baseUrl, std::chrono::milliseconds timeout);
    ~FetchTransport() override;

    void start(HttpExchange exchange, Done done) override;

    // Called by the page's script when an exchange ended.
    void finished(int id, HttpAnswer answer);

private:
    std::string baseUrl_;
    std::chrono::milliseconds timeout_;
    int nextId_ = 1;
    std::map<int, Done> waiting_;
};

// The online service of the page: its own origin ("http://host:8080"), or the http(s) address
// that the `server` query parameter gives. A save and its account belong to one service, so
// another service gets a save of its own (`saveSpace`).
struct PageService {
    std::string url;
    std::string saveSpace;  // empty for the page's own origin, else `url`
};
PageService pageService();

}  // namespace bp::web
