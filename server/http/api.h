// The HTTP API without the transport: a request (method, path, query, the headers that
// matter, body) becomes a status and a JSON body, checks in the documented order:
// routing, body size, authentication, validation, then the operation.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "server/core/api_error.h"
#include "server/http/router.h"
#include "server/service/service.h"

namespace bp::server {

inline constexpr std::size_t kMaxBodyBytes = 16 * 1024;

struct ApiRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string authorization;
    std::optional<std::string> idempotencyKey;
    std::string body;
    std::string clientAddress;
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON; empty for 204
    std::string allow;  // the Allow header of a 405
    std::string retryAfter;  // the Retry-After header (seconds) of a 503
};

class Api {
public:
    explicit Api(Service& service) : service_(service), router_(Router::api()) {}

    ApiResponse handle(const ApiRequest& request);

    // The checks that need only the request line and headers, run before the body is read:
    // the route, then the announced body size. nullopt when the request may go on.
    std::optional<ApiResponse> precheck(const std::string& method, const std::string& path,
                                        const std::optional<std::string>& contentLength) const;

    // The answer to a request the transport refused before it reached handle() (its status:
    // 400 malformed, 413 too large, ...), still reporting 404/405 first for unknown routes.
    ApiResponse transportError(int status, const std::string& method, const std::string& path) const;

    static ApiResponse errorResponse(const ApiError& error);

private:
    ApiResponse dispatch(const ApiRequest& request, const RouteMatch& route);
    ApiResponse authenticated(const ApiRequest& request, const RouteMatch& route, const PlayerSession& session);

    ApiResponse login(const ApiRequest& request);
    ApiResponse displayName(const ApiRequest& request, const PlayerSession& session);
    ApiResponse language(const ApiRequest& request, const PlayerSession& session);
    ApiResponse statistics(const ApiRequest& request, const PlayerSession& session);
    ApiResponse leaderboard(const ApiRequest& request, const std::string& statistic);
    ApiResponse aroundMe(const ApiRequest& request, const PlayerSession& session, const std::string& statistic);
    ApiResponse inventory(const PlayerSession& session);
    ApiResponse currency(const ApiRequest& request, const PlayerSession& session, const std::string& code,
                         CurrencyDirection direction);

    static std::optional<ApiError> routeError(const RouteMatch& route);

    Service& service_;
    Router router_;
};

}  // namespace bp::server
