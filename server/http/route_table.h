// The API's routes as rows of one table: method, path pattern, whether a session is needed,
// which rate limits apply and the handler. A new endpoint is one row plus its handler;
// routing, authentication and rate limiting read the row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bp::server {

class Api;
struct ApiCall;
struct ApiResponse;

enum class Access { Public, Session };

enum class RateLimit {
    Exempt,              // health probes
    PerClient,           // counted against the client address
    PerClientAndPlayer,  // and, once authenticated, against the player
};

struct Route {
    std::string_view method;
    std::string_view pattern;  // segments may be "{name}", matching one non-empty segment; also the metrics label
    Access access;
    RateLimit rateLimit;
    ApiResponse (Api::*handler)(const ApiCall& call);
    // Answers from memory alone when it can, never waiting on the database, so the request needs
    // no worker; nullopt leaves it to `handler`. None: always `handler`.
    std::optional<ApiResponse> (Api::*fromMemory)(const ApiCall& call) = nullptr;
    // `fromMemory` can answer once the leaderboard versions are known current, which the request
    // may wait for on its I/O thread.
    bool fromMemoryWithVersions = false;
};

struct RouteMatch {
    enum class Status { Found, NotFound, MethodNotAllowed };
    Status status = Status::NotFound;
    const Route* route = nullptr;
    std::vector<std::string> params;  // the {placeholders} in order, percent-decoded
    std::string allowed;              // for 405: the methods the path accepts
};

class RouteTable {
public:
    explicit RouteTable(std::vector<Route> routes);

    // HEAD matches like GET.
    RouteMatch match(std::string_view method, std::string_view path) const;

private:
    struct Compiled {
        Route route;
        std::vector<std::string_view> segments;
    };

    std::vector<Compiled> routes_;
};

// The segments of an absolute path ("/a/b" -> "a", "b"); none when it does not start with '/'.
std::vector<std::string_view> pathSegments(std::string_view path);

}  // namespace bp::server
