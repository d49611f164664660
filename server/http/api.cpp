// The route table, request validation and the answers' JSON through the API model.
#include "server/http/api.h"

#include <algorithm>
#include <limits>

#include "api/json_form.h"
#include "content/display_name.h"
#include "content/languages.h"
#include "server/core/crypto.h"
#include "server/core/json_input.h"
#include "server/storage/sql.h"

namespace bp::server {

namespace {

using nlohmann::json;

// Turns a request into a status and a JSON body. A request is matched against one route table,
// passes the client limit, authentication and the player limit as its row demands, and reaches a
// handler that validates the input, calls the service and encodes the result. Handlers leave early
// by throwing a Refusal, which handle() turns into an error answer. handleFromMemory() is a
// shortcut for rows with a memory handler; it returns nullopt whenever handle() has to do the
// work.
constexpr std::size_t kMaxStatisticsPerPost = 32;
// Serves both as the default page size and as the largest one a client may ask for.
constexpr std::int32_t kMaxPlacesPerRead = 100;
constexpr std::int32_t kAroundMePlaces = 11;

// A refusal on the way through a handler; `need` throws it and Api::handle answers it.
struct Refusal {
    api::Error error;
};

// Unwraps a service or parser result, so handlers read as straight-line code. The throw has to end
// up in handle() or handleFromMemory(), the two places that catch Refusal.
template <class T>
T need(Result<T> result) {
    if (!result.ok()) throw Refusal{result.error()};
    return std::move(result.value());
}

// The error argument is built before the call even when nothing is refused, so its message must
// not depend on the refusal having happened.
void refuseWhen(bool refused, api::Error error) {
    if (refused) throw Refusal{std::move(error)};
}

ApiResponse ok(std::string body) { return {200, std::move(body), "", nullptr}; }
// Passes the already encoded text on by pointer through sharedBody, without copying it; body stays
// empty.
ApiResponse ok(std::shared_ptr<const std::string> body) { return {200, "", "", std::move(body)}; }

// The length is in bytes: 128 pass, 129 do not. The lambda takes unsigned char because isalnum is
// undefined for negative char values.
bool isCustomId(const std::string& id) {
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '_' || c == '-';
           });
}

// The range leaves out the space (0x20), control characters and every byte of a non-ASCII
// character.
bool isIdempotencyKey(const std::string& key) {
    return !key.empty() && key.size() <= 64 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x21 && c <= 0x7E; });
}

// The request's Idempotency-Key, checked, with the hash of what makes it the same request.
std::optional<IdempotencyUse> idempotencyOf(const ApiRequest& request) {
    if (!request.idempotencyKey) return std::nullopt;
    refuseWhen(!isIdempotencyKey(*request.idempotencyKey),
               invalidRequest("Idempotency-Key: must be 1 to 64 visible ASCII characters"));
    // The same key with another amount in the body gives another hash, which lets a real retry be
    // told from a reused key. The line feeds mark where method and path end. The query is not part
    // of the hash, and the path counts as sent, so a different percent-encoding makes a different
    // request.
    return IdempotencyUse{*request.idempotencyKey, sha256(request.method + "\n" + request.path + "\n" + request.body)};
}

// A query parameter as int32 in [low, high], or its default when absent.
std::int32_t queryInt(const ApiRequest& request, const char* name, std::int32_t fallback, std::int32_t low,
                      std::int32_t high) {
    const auto it = request.query.find(name);
    // The fallback is returned without a range check, so callers pass one that lies within their
    // own bounds.
    if (it == request.query.end()) return fallback;
    const auto value = parseQueryInt32(it->second);
    // An out-of-range value is refused, not clamped: max=101 with bounds 1 to 100 gives an error.
    // The test for a missing value comes first because the comparisons dereference it.
    refuseWhen(!value || *value < low || *value > high,
               invalidRequest(std::string(name) + ": must be an integer from " + std::to_string(low) + " to " +
                              std::to_string(high)));
    return *value;
}

struct PageQuery {
    std::int32_t start = 0;
    std::int32_t max = kMaxPlacesPerRead;
};

PageQuery pageQuery(const ApiRequest& request) {
    return {queryInt(request, "start", 0, 0, std::numeric_limits<std::int32_t>::max()),
            queryInt(request, "max", kMaxPlacesPerRead, 1, kMaxPlacesPerRead)};
}

}  // namespace

std::vector<Route> Api::routes() {
    using enum Access;
    using enum RateLimit;
    return {
        {"GET", "/healthz", Public, Exempt, &Api::health, &Api::healthFromMemory},
        {"POST", "/v1/auth/custom-id", Public, PerClient, &Api::login},
        {"POST", "/v1/auth/logout", Session, PerClientAndPlayer, &Api::logout},
        {"PUT", "/v1/players/me/display-name", Session, PerClientAndPlayer, &Api::displayName},
        {"PUT", "/v1/players/me/language", Session, PerClientAndPlayer, &Api::language},
        {"POST", "/v1/players/me/statistics", Session, PerClientAndPlayer, &Api::statistics},
        {"GET", "/v1/players/me/inventory", Session, PerClientAndPlayer, &Api::inventory},
        {"GET", "/v1/leaderboards/{statistic}", Session, PerClientAndPlayer, &Api::leaderboard, &Api::leaderboardFromMemory, true},
        {"GET", "/v1/leaderboards/{statistic}/around-me", Session, PerClientAndPlayer, &Api::aroundMe},
        {"POST", "/v1/players/me/currency/{code}/add", Session, PerClientAndPlayer, &Api::currencyAdd},
        {"POST", "/v1/players/me/currency/{code}/subtract", Session, PerClientAndPlayer, &Api::currencySubtract},
        {"POST", "/v1/games", Session, PerClientAndPlayer, &Api::startGame},
        {"POST", "/v1/games/{game_id}/result", Session, PerClientAndPlayer, &Api::gameResult},
        {"GET", "/v1/games/{game_id}/replay", Session, PerClientAndPlayer, &Api::gameReplay},
    };
}

Api::Api(Service& service, HttpMetrics& metrics) : service_(service), metrics_(metrics), table_(routes()) {}

ApiResponse Api::errorResponse(const api::Error& error) { return {error.status, api::toJson(error), "", nullptr}; }

ApiResponse Api::transportError(int status) {
    switch (status) {
    case 408:
        return errorResponse({408, "request_timeout", "The request was not received in time.", {}});
    case 413:
        return errorResponse({413, "payload_too_large", "The request body is larger than 16 KiB.", {}});
    case 414:
        return errorResponse({414, "uri_too_long", "The request line is longer than the server accepts.", {}});
    case 431:
        return errorResponse({431, "header_too_large", "The request header is larger than the server accepts.", {}});
    case 503:
        return errorResponse({503, "service_unavailable", "The service is busy or cannot reach its database; try again.", {}});
    case 505:
        return errorResponse({505, "http_version_not_supported", "Only HTTP/1.0 and HTTP/1.1 are served.", {}});
    // Statuses without a case are folded into two answers, so the status sent can differ from the
    // one passed in: 502 becomes 500, and 404 becomes 400.
    default:
        if (status >= 500) return errorResponse({500, "internal_error", "The server failed.", {}});
        return errorResponse({400, "invalid_request", "The HTTP request is malformed.", {}});
    }
}

std::optional<ApiResponse> Api::routeRefusal(const RouteMatch& match) {
    if (match.status == RouteMatch::Status::NotFound) return errorResponse({404, "not_found", "No such resource.", {}});
    if (match.status == RouteMatch::Status::MethodNotAllowed) {
        // The permitted methods go out twice: in the error's details for people reading the JSON,
        // and in allow for the header.
        auto response = errorResponse(
            {405, "method_not_allowed", "This resource does not accept this method.", {"allowed: " + match.allowed}});
        response.allow = match.allowed;
        return response;
    }
    return std::nullopt;
}

std::optional<ApiResponse> Api::screen(std::string_view method, std::string_view path, const Route*& route) const {
    const auto match = table_.match(method, path);
    // Assigned on a refusal too, so the caller can rely on the row only when nullopt is returned.
    route = match.route;
    return routeRefusal(match);
}

ApiResponse Api::handle(const ApiRequest& request) {
    const auto match = table_.match(request.method, request.path);
    if (auto refusal = routeRefusal(match)) return std::move(*refusal);
    if (request.body.size() > kMaxBodyBytes) return transportError(413);
    try {
        return run(request, match);
    } catch (const Refusal& refusal) {
        return refusalResponse(refusal.error);
    } catch (const StorageError&) {
        return transportError(503);
    } catch (const std::exception&) {
        return transportError(500);
    }
}

ApiResponse Api::refusalResponse(const api::Error& error) const {
    auto response = errorResponse(error);
    if (error.status == 429) response.retryAfter = service_.rateLimitRetryAfter();
    return response;
}

std::optional<ApiResponse> Api::clientRefusal(const Route& route, const ApiRequest& request) {
    if (route.rateLimit == RateLimit::Exempt || service_.allowClient(request.clientAddress)) return std::nullopt;
    metrics_.rateLimited("client");
    return refusalResponse(rateLimited());
}

std::optional<ApiResponse> Api::playerRefusal(const Route& route, const PlayerSession& session) {
    if (route.rateLimit != RateLimit::PerClientAndPlayer || service_.allowPlayer(session)) return std::nullopt;
    metrics_.rateLimited("player");
    return refusalResponse(rateLimited());
}

// Requires a match that routeRefusal() let through, since the route is dereferenced at once. The
// client limit precedes authentication, so a client over its limit costs no session lookup; the
// player limit has to wait until the session is known.
ApiResponse Api::run(const ApiRequest& request, const RouteMatch& match) {
    const Route& route = *match.route;
    if (auto refusal = clientRefusal(route, request)) return std::move(*refusal);
    std::optional<PlayerSession> session;
    if (route.access == Access::Session) {
        session = need(service_.authenticate(request.authorization));
        if (auto refusal = playerRefusal(route, *session)) return std::move(*refusal);
    }
    // ApiCall only refers to the request, the parameters and the local session, so a handler must
    // not keep it after returning.
    return (this->*route.handler)(ApiCall{request, match.params, session ? &*session : nullptr});
}

// Builds the answer first and applies the rate limits afterwards, the reverse of run(), because a
// request that falls back must leave the limiters untouched.
std::optional<ApiResponse> Api::handleFromMemory(const ApiRequest& request) {
    const auto match = table_.match(request.method, request.path);
    // An oversized body also falls back, which leaves the 413 to handle(). The status is tested
    // first because the route is read only after a match.
    if (match.status != RouteMatch::Status::Found || !match.route->fromMemory || request.body.size() > kMaxBodyBytes)
        return std::nullopt;
    const Route& route = *match.route;
    std::optional<PlayerSession> session;
    // Assigns and tests in one step: a session not held in memory sends the request to handle(),
    // while a Public route goes on with an empty session.
    if (route.access == Access::Session && !(session = service_.sessionInMemory(request.authorization))) return std::nullopt;
    std::optional<ApiResponse> response;
    try {
        response = (this->*route.fromMemory)(ApiCall{request, match.params, session ? &*session : nullptr});
    } catch (const Refusal&) {
        // Refusals are handle()'s to give, after the checks that come first.
    } catch (const std::exception&) {
    }
    // Past this point the request is answered here, even with a 429. Returning nullopt after a
    // limiter was asked would make handle() ask it again.
    if (!response) return std::nullopt;
    // Counted only now, so that a request handle() takes over is counted once.
    if (auto refusal = clientRefusal(route, request)) return refusal;
    if (session)
        if (auto refusal = playerRefusal(route, *session)) return refusal;
    return response;
}

bool Api::afterVersionRead(std::string_view method, std::string_view path, SteadyTime deadline, VersionsThen then) {
    const auto match = table_.match(method, path);
    if (match.status != RouteMatch::Status::Found || !match.route->fromMemoryWithVersions) return false;
    return service_.readLeaderboardVersionsLater(deadline, std::move(then));
}

namespace {

ApiResponse healthAnswer(bool reachable) {
    if (reachable) return ok(R"({"status":"ok"})");
    return {503, R"({"status":"unavailable"})", "", nullptr};
}

}  // namespace

ApiResponse Api::health(const ApiCall&) { return healthAnswer(service_.databaseReachable()); }

std::optional<ApiResponse> Api::healthFromMemory(const ApiCall&) {
    const auto reachable = service_.databaseReachableInMemory();
    if (!reachable) return std::nullopt;
    return healthAnswer(*reachable);
}

ApiResponse Api::login(const ApiCall& call) {
    const auto body = need(parseObjectBody(call.request.body));
    const FieldReader fields(body);
    const auto customId = need(fields.string("custom_id"));
    refuseWhen(!isCustomId(customId), invalidRequest("custom_id: must be 1 to 128 characters of [0-9A-Za-z_-]"));
    const bool create = need(fields.boolean("create_account"));
    const auto login = service_.login(customId, create, call.request.clientAddress);
    if (!login.ok() && login.error().status == 429) metrics_.rateLimited("accounts");
    return ok(api::toJson(need(login)));
}

ApiResponse Api::logout(const ApiCall& call) {
    service_.logout(call.player());
    return {204, "", "", nullptr};
}

ApiResponse Api::displayName(const ApiCall& call) {
    const auto refuseName = [](std::string_view problem) {
        throw Refusal{{400, "invalid_display_name", "The display name is not allowed.", {std::string(problem)}}};
    };
    auto body = parseObjectBody(call.request.body);
    // The parser refuses the whole body for bytes that are not UTF-8: in the name, that is the name's fault.
    if (!body.ok() && fieldHoldsMalformedUtf8(call.request.body, "display_name"))
        refuseName(content::describe(content::DisplayNameProblem::InvalidUtf8));
    const auto name = need(FieldReader(need(std::move(body))).string("display_name"));
    if (const auto problem = content::displayNameProblem(name)) refuseName(content::describe(*problem));
    service_.setDisplayName(call.player(), name);
    return ok(api::toJson(api::DisplayName{name}));
}

ApiResponse Api::language(const ApiCall& call) {
    const auto language = need(FieldReader(need(parseObjectBody(call.request.body))).string("language"));
    // The comparison is exact, so "EN" is refused although "en" is accepted.
    refuseWhen(std::find(kLanguageCodes.begin(), kLanguageCodes.end(), language) == kLanguageCodes.end(),
               invalidRequest("language: must be one of ja, en, zh-Hans, zh-Hant, ko"));
    service_.setLanguage(call.player(), language);
    return ok(api::toJson(api::Language{language}));
}

ApiResponse Api::statistics(const ApiCall& call) {
    const auto body = need(parseObjectBody(call.request.body));
    const json& items = *need(FieldReader(body).array("statistics"));
    refuseWhen(items.empty() || items.size() > kMaxStatisticsPerPost, invalidRequest("statistics: must hold 1 to 32 entries"));
    std::vector<StatisticValue> updates;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string prefix = "statistics[" + std::to_string(i) + "].";
        refuseWhen(!items[i].is_object(), invalidRequest("statistics[" + std::to_string(i) + "]: must be an object"));
        const FieldReader fields(items[i], prefix);
        auto name = need(fields.string("name"));
        updates.push_back({std::move(name), need(fields.int32("value"))});
    }
    const auto idempotency = idempotencyOf(call.request);
    return ok(api::toJson(api::Statistics{need(service_.updateStatistics(call.player(), updates, idempotency))}));
}

ApiResponse Api::leaderboard(const ApiCall& call) {
    const auto query = pageQuery(call.request);
    // The service hands back shared, already encoded text, so the pointer overload of ok() is
    // chosen and no JSON is built here.
    return ok(need(service_.leaderboardAnswer(call.params[0], query.start, query.max)));
}

std::optional<ApiResponse> Api::leaderboardFromMemory(const ApiCall& call) {
    // A bad page parameter throws here; handleFromMemory() drops that refusal and handle() raises
    // it again after its own checks.
    const auto query = pageQuery(call.request);
    auto answer = service_.leaderboardAnswerInMemory(call.params[0], query.start, query.max);
    if (!answer) return std::nullopt;
    return ok(std::move(answer));
}

ApiResponse Api::aroundMe(const ApiCall& call) {
    const auto max = queryInt(call.request, "max", kAroundMePlaces, 1, kMaxPlacesPerRead);
    return ok(api::toJson(api::LeaderboardPage{need(service_.aroundMe(call.player(), call.params[0], max))}));
}

ApiResponse Api::inventory(const ApiCall& call) {
    api::Inventory inventory;
    for (const auto& [code, balance] : service_.inventory(call.player())) inventory.currencies.emplace_back(code, balance);
    return ok(api::toJson(inventory));
}

ApiResponse Api::currencyAdd(const ApiCall& call) { return currency(call, CurrencyDirection::Add); }

ApiResponse Api::currencySubtract(const ApiCall& call) { return currency(call, CurrencyDirection::Subtract); }

// The direction carries the sign, so the amount must be positive; otherwise adding -5 would act as
// a subtraction. Add and subtract have different paths, so one idempotency key used on both yields
// two different hashes.
ApiResponse Api::currency(const ApiCall& call, CurrencyDirection direction) {
    const ApiRequest& request = call.request;
    const auto amount = need(FieldReader(need(parseObjectBody(request.body))).int32("amount"));
    refuseWhen(amount <= 0, invalidRequest("amount: must be greater than 0"));
    // Checked before the service call, so a malformed key is refused while the balance is still
    // unchanged.
    const auto idempotency = idempotencyOf(request);
    return ok(api::toJson(need(service_.changeCurrency(call.player(), call.params[0], direction, amount, idempotency))));
}

ApiResponse Api::startGame(const ApiCall& call) {
    const auto body = need(parseObjectBody(call.request.body));
    const FieldReader fields(body);
    auto statistic = need(fields.string("statistic"));
    const bool largerStart = need(fields.boolean("larger_start"));
    // Written out because ok() would answer 200, and a new game answers 201.
    return {201, api::toJson(need(service_.issueGame(call.player(), statistic, largerStart))), "", nullptr};
}

ApiResponse Api::gameResult(const ApiCall& call) {
    const auto body = need(parseObjectBody(call.request.body));
    const FieldReader fields(body);
    // Braced initializers run left to right, so when both fields are wrong the transcript is the
    // one reported.
    api::GameResult result{need(fields.string("transcript")), need(fields.int32("score"))};
    const auto idempotency = idempotencyOf(call.request);
    return ok(api::toJson(need(service_.recordGameResult(call.player(), call.params[0], result, idempotency))));
}

ApiResponse Api::gameReplay(const ApiCall& call) { return ok(api::toJson(need(service_.gameReplay(call.params[0])))); }

}  // namespace bp::server
