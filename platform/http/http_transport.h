// How one HTTP exchange with the online service travels: cpp-httplib on a worker thread on
// the desktop, the browser's fetch on the web. The backend client above it stays the same.
#pragma once

#include <functional>
#include <string>

namespace bp {

struct HttpExchange {
    std::string call;    // the request's name in logs and errors, e.g. "LoginWithCustomID"
    std::string method;  // "GET", "POST", "PUT"
    std::string path;
    std::string body;           // JSON, empty for GET
    std::string authorization;  // the Authorization header, empty for none
    std::string idempotencyKey = std::string();  // the Idempotency-Key header, empty for none
};

struct HttpAnswer {
    int status = 0;
    std::string body;
    std::string transferError;  // set when no HTTP answer arrived: "timeout" or "connection_failed (...)"
};

class HttpTransport {
public:
    using Done = std::function<void(HttpAnswer)>;
    virtual ~HttpTransport() = default;
    // Sends one exchange; `done` runs exactly once when it ends, time-outs included, on
    // whichever thread the transport uses (never inside this call).
    virtual void start(HttpExchange exchange, Done done) = 0;
};

}  // namespace bp
