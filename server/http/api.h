// The HTTP API without the transport: a request (method, path, query, the headers that
// matter, body) becomes a status and a JSON body, checks in the documented order: routing,
// body size, authentication, validation, then the operation. The routes are one table.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "api/model.h"
#include "server/core/api_error.h"
#include "server/http/http_metrics.h"
#include "server/http/route_table.h"
#include "server/service/service.h"

namespace bp::server {

inline constexpr std::size_t kMaxBodyBytes = api::kMaxBodyBytes;
inline constexpr int kRetryAfterSeconds = 1;

struct ApiRequest {
    std::string method;
    std::string path;  // as sent (placeholders are decoded when matched)
    std::map<std::string, std::string> query;
    std::string authorization;
    std::optional<std::string> idempotencyKey;
    std::string body;
    std::string clientAddress;
};

struct ApiResponse {
    int status = 200;
    std::string body;   // JSON; empty for 204
    std::string allow;  // the Allow header of a 405
    std::shared_ptr<const std::string> sharedBody;  // sent instead of `body` when set (answers encoded once)
    std::chrono::seconds retryAfter{0};  // the Retry-After of a 429
};

// What a handler gets: the request, the path's placeholders, and the caller's session when
// its route needs one.
struct ApiCall {
    const ApiRequest& request;
    std::span<const std::string> params;
    const PlayerSession* session = nullptr;

    const PlayerSession& player() const { return *session; }
};

class Api {
public:
    Api(Service& service, HttpMetrics& metrics);

    // The API's routes, one row each.
    static std::vector<Route> routes();

    ApiResponse handle(const ApiRequest& request);
    // The answer of a route that can be served from memory (cached places, a known session)
    // with its checks in the same order as handle(); nullopt when handle() is needed. Never
    // waits on the database, so it may run on an I/O thread.
    std::optional<ApiResponse> handleFromMemory(const ApiRequest& request);
    // Whether handleFromMemory may answer such a request once the leaderboard versions are read
    // (its route answers with them, the storage has to read them): then `then` is called once,
    // from another thread, with the versions to call it under. Never blocks.
    bool afterVersionRead(std::string_view method, std::string_view path, SteadyTime deadline, VersionsThen then);

    // The checks that need only the request line: the route (404, 405). nullopt when the
    // request may go on; `route` is set to the matched row.
    std::optional<ApiResponse> screen(std::string_view method, std::string_view path, const Route*& route) const;

    static ApiResponse errorResponse(const api::Error& error);
    // The answer to what the transport refuses by itself (400, 408, 413, 414, 431, 503, 505).
    static ApiResponse transportError(int status);

private:
    static std::optional<ApiResponse> routeRefusal(const RouteMatch& match);
    // The answer to a refusal, with the wait a 429 asks for.
    ApiResponse refusalResponse(const api::Error& error) const;
    ApiResponse run(const ApiRequest& request, const RouteMatch& match);
    // The 429 of a rate limit the request passes (counted); nullopt within the limits.
    std::optional<ApiResponse> clientRefusal(const Route& route, const ApiRequest& request);
    std::optional<ApiResponse> playerRefusal(const Route& route, const PlayerSession& session);

    ApiResponse health(const ApiCall& call);
    std::optional<ApiResponse> healthFromMemory(const ApiCall& call);
    ApiResponse login(const ApiCall& call);
    ApiResponse logout(const ApiCall& call);
    ApiResponse displayName(const ApiCall& call);
    ApiResponse language(const ApiCall& call);
    ApiResponse statistics(const ApiCall& call);
    ApiResponse leaderboard(const ApiCall& call);
    std::optional<ApiResponse> leaderboardFromMemory(const ApiCall& call);
    ApiResponse aroundMe(const ApiCall& call);
    ApiResponse inventory(const ApiCall& call);
    ApiResponse currencyAdd(const ApiCall& call);
    ApiResponse currencySubtract(const ApiCall& call);
    ApiResponse currency(const ApiCall& call, CurrencyDirection direction);
    ApiResponse startGame(const ApiCall& call);
    ApiResponse gameResult(const ApiCall& call);
    ApiResponse gameReplay(const ApiCall& call);

    Service& service_;
    HttpMetrics& metrics_;
    RouteTable table_;
};

}  // namespace bp::server
