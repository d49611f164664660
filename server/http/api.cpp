// Request validation and JSON rendering of the API.
#include "server/http/api.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "server/core/crypto.h"
#include "server/core/json_input.h"
#include "server/core/utf8.h"
#include "server/storage/sql.h"

namespace bp::server {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxStatisticsPerPost = 32;
constexpr std::int32_t kMaxPlacesPerRead = 100;
constexpr std::array<const char*, 5> kLanguages = {"ja", "en", "zh-Hans", "zh-Hant", "ko"};

// Seconds a client should wait before retrying while the database is unavailable.
constexpr const char* kRetryAfterSeconds = "1";

ApiResponse jsonResponse(const json& body, int status = 200) {
    return {status, body.dump(-1, ' ', false, json::error_handler_t::replace), "", ""};
}

ApiResponse unavailable(ApiResponse response) {
    response.retryAfter = kRetryAfterSeconds;
    return response;
}

bool isCustomId(const std::string& id) {
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '_' || c == '-';
           });
}

bool isIdempotencyKey(const std::string& key) {
    return !key.empty() && key.size() <= 64 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x21 && c <= 0x7E; });
}

// A query parameter as int32 in [low, high], or its default when absent.
Result<std::int32_t> queryInt(const ApiRequest& request, const char* name, std::int32_t fallback, std::int32_t low,
                              std::int32_t high) {
    const auto it = request.query.find(name);
    if (it == request.query.end()) return fallback;
    const auto value = parseQueryInt32(it->second);
    if (!value || *value < low || *value > high)
        return invalidRequest(std::string(name) + ": must be an integer from " + std::to_string(low) + " to " +
                              std::to_string(high));
    return *value;
}

void appendJsonString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            out += {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// Leaderboard pages are the hot path: written straight into the body, without a JSON tree.
ApiResponse entriesResponse(const std::vector<LeaderboardEntry>& entries) {
    std::string body = R"({"entries":[)";
    body.reserve(64 + entries.size() * 112);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (i) body.push_back(',');
        body += R"({"position":)" + std::to_string(e.position) + R"(,"player_id":)";
        appendJsonString(body, e.playerId);
        body += R"(,"display_name":)";
        appendJsonString(body, e.displayName);
        body += R"(,"value":)" + std::to_string(e.value) + "}";
    }
    body += "]}";
    return {200, std::move(body), "", ""};
}

}  // namespace

ApiResponse Api::errorResponse(const ApiError& error) {
    return jsonResponse({{"error", {{"code", error.code}, {"message", error.message}, {"details", error.details}}}},
                        error.status);
}

std::optional<ApiError> Api::routeError(const RouteMatch& route) {
    if (route.status == RouteMatch::Status::NotFound) return ApiError{404, "not_found", "No such resource.", {}};
    if (route.status == RouteMatch::Status::MethodNotAllowed)
        return ApiError{405, "method_not_allowed", "This resource does not accept this method.", {"allowed: " + route.allowed}};
    return std::nullopt;
}

ApiResponse Api::transportError(int status, const std::string& method, const std::string& path) const {
    const auto route = router_.match(method, path);
    if (const auto error = routeError(route)) {
        auto response = errorResponse(*error);
        response.allow = route.allowed;
        return response;
    }
    switch (status) {
    case 413:
        return errorResponse({413, "payload_too_large", "The request body is larger than 16 KiB.", {}});
    case 408:
        return errorResponse({408, "request_timeout", "The request was not received in time.", {}});
    case 414:
        return errorResponse({414, "uri_too_long", "The request target is too long.", {}});
    default:
        return errorResponse({status >= 500 ? 500 : 400, status >= 500 ? "internal_error" : "invalid_request",
                              status >= 500 ? "The server failed." : "The HTTP request is malformed.", {}});
    }
}

std::optional<ApiResponse> Api::precheck(const std::string& method, const std::string& path,
                                         const std::optional<std::string>& contentLength) const {
    const auto route = router_.match(method, path);
    if (const auto error = routeError(route)) {
        auto response = errorResponse(*error);
        response.allow = route.allowed;
        return response;
    }
    if (!contentLength) return std::nullopt;
    if (contentLength->empty() || contentLength->size() > 18 ||
        !std::all_of(contentLength->begin(), contentLength->end(), [](unsigned char c) { return std::isdigit(c); }))
        return transportError(400, method, path);
    if (std::stoull(*contentLength) > kMaxBodyBytes) return transportError(413, method, path);
    return std::nullopt;
}

ApiResponse Api::handle(const ApiRequest& request) {
    const auto route = router_.match(request.method, request.path);
    if (const auto error = routeError(route)) {
        auto response = errorResponse(*error);
        response.allow = route.allowed;
        return response;
    }
    if (request.body.size() > kMaxBodyBytes) return transportError(413, request.method, request.path);
    try {
        return dispatch(request, route);
    } catch (const StorageError&) {
        return unavailable(
            errorResponse({503, "service_unavailable", "The service cannot reach its database; try again.", {}}));
    } catch (const std::exception&) {
        return errorResponse({500, "internal_error", "The server failed.", {}});
    }
}

ApiResponse Api::dispatch(const ApiRequest& request, const RouteMatch& route) {
    if (route.id == RouteId::Health)
        return service_.databaseReachable() ? jsonResponse({{"status", "ok"}})
                                            : unavailable(jsonResponse({{"status", "unavailable"}}, 503));
    if (!service_.allowClient(request.clientAddress))
        return errorResponse({429, "rate_limited", "Too many requests; slow down.", {}});
    if (route.id == RouteId::Login) return login(request);
    const auto session = service_.authenticate(request.authorization);
    if (!session.ok()) return errorResponse(session.error());
    if (!service_.allowPlayer(session.value()))
        return errorResponse({429, "rate_limited", "Too many requests; slow down.", {}});
    return authenticated(request, route, session.value());
}

ApiResponse Api::authenticated(const ApiRequest& request, const RouteMatch& route, const PlayerSession& session) {
    switch (route.id) {
    case RouteId::Logout:
        service_.logout(session);
        return {204, "", "", ""};
    case RouteId::DisplayName:
        return displayName(request, session);
    case RouteId::Language:
        return language(request, session);
    case RouteId::Statistics:
        return statistics(request, session);
    case RouteId::Leaderboard:
        return leaderboard(request, route.params.at(0));
    case RouteId::AroundMe:
        return aroundMe(request, session, route.params.at(0));
    case RouteId::Inventory:
        return inventory(session);
    case RouteId::CurrencyAdd:
        return currency(request, session, route.params.at(0), CurrencyDirection::Add);
    case RouteId::CurrencySubtract:
        return currency(request, session, route.params.at(0), CurrencyDirection::Subtract);
    case RouteId::Health:
    case RouteId::Login:
        break;
    }
    return errorResponse({500, "internal_error", "The server failed.", {}});
}

ApiResponse Api::login(const ApiRequest& request) {
    const auto body = parseObjectBody(request.body);
    if (!body.ok()) return errorResponse(body.error());
    const FieldReader fields(body.value());
    const auto customId = fields.string("custom_id");
    if (!customId.ok()) return errorResponse(customId.error());
    if (!isCustomId(customId.value()))
        return errorResponse(invalidRequest("custom_id: must be 1 to 128 characters of [0-9A-Za-z_-]"));
    const auto create = fields.boolean("create_account");
    if (!create.ok()) return errorResponse(create.error());
    const auto answer = service_.login(customId.value(), create.value());
    if (!answer.ok()) return errorResponse(answer.error());
    return jsonResponse({{"player_id", answer.value().playerId},
                         {"session_ticket", answer.value().ticket},
                         {"newly_created", answer.value().newlyCreated}});
}

ApiResponse Api::displayName(const ApiRequest& request, const PlayerSession& session) {
    const auto body = parseObjectBody(request.body);
    if (!body.ok()) return errorResponse(body.error());
    const auto name = FieldReader(body.value()).string("display_name");
    if (!name.ok()) return errorResponse(name.error());
    if (const auto problem = displayNameProblem(name.value()))
        return errorResponse({400, "invalid_display_name", "The display name is not allowed.", {*problem}});
    service_.setDisplayName(session, name.value());
    return jsonResponse({{"display_name", name.value()}});
}

ApiResponse Api::language(const ApiRequest& request, const PlayerSession& session) {
    const auto body = parseObjectBody(request.body);
    if (!body.ok()) return errorResponse(body.error());
    const auto language = FieldReader(body.value()).string("language");
    if (!language.ok()) return errorResponse(language.error());
    if (std::find(kLanguages.begin(), kLanguages.end(), language.value()) == kLanguages.end())
        return errorResponse(invalidRequest("language: must be one of ja, en, zh-Hans, zh-Hant, ko"));
    service_.setLanguage(session, language.value());
    return jsonResponse({{"language", language.value()}});
}

ApiResponse Api::statistics(const ApiRequest& request, const PlayerSession& session) {
    const auto body = parseObjectBody(request.body);
    if (!body.ok()) return errorResponse(body.error());
    const auto list = FieldReader(body.value()).array("statistics");
    if (!list.ok()) return errorResponse(list.error());
    const json& items = *list.value();
    if (items.empty() || items.size() > kMaxStatisticsPerPost)
        return errorResponse(invalidRequest("statistics: must hold 1 to 32 entries"));
    std::vector<StatisticValue> updates;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string prefix = "statistics[" + std::to_string(i) + "].";
        if (!items[i].is_object()) return errorResponse(invalidRequest("statistics[" + std::to_string(i) + "]: must be an object"));
        const FieldReader fields(items[i], prefix);
        const auto name = fields.string("name");
        if (!name.ok()) return errorResponse(name.error());
        const auto value = fields.int32("value");
        if (!value.ok()) return errorResponse(value.error());
        updates.push_back({name.value(), value.value()});
    }
    const auto stored = service_.updateStatistics(session, updates);
    if (!stored.ok()) return errorResponse(stored.error());
    json answer = json::array();
    for (const auto& s : stored.value()) answer.push_back({{"name", s.name}, {"value", s.value}});
    return jsonResponse({{"statistics", std::move(answer)}});
}

ApiResponse Api::leaderboard(const ApiRequest& request, const std::string& statistic) {
    const auto start = queryInt(request, "start", 0, 0, std::numeric_limits<std::int32_t>::max());
    if (!start.ok()) return errorResponse(start.error());
    const auto max = queryInt(request, "max", kMaxPlacesPerRead, 1, kMaxPlacesPerRead);
    if (!max.ok()) return errorResponse(max.error());
    const auto entries = service_.leaderboard(statistic, start.value(), max.value());
    if (!entries.ok()) return errorResponse(entries.error());
    return entriesResponse(entries.value());
}

ApiResponse Api::aroundMe(const ApiRequest& request, const PlayerSession& session, const std::string& statistic) {
    const auto max = queryInt(request, "max", 11, 1, kMaxPlacesPerRead);
    if (!max.ok()) return errorResponse(max.error());
    const auto entries = service_.aroundMe(session, statistic, max.value());
    if (!entries.ok()) return errorResponse(entries.error());
    return entriesResponse(entries.value());
}

ApiResponse Api::inventory(const PlayerSession& session) {
    json balances = json::object();
    for (const auto& [code, balance] : service_.inventory(session)) balances[code] = balance;
    return jsonResponse({{"items", json::array()}, {"virtual_currency", std::move(balances)}});
}

ApiResponse Api::currency(const ApiRequest& request, const PlayerSession& session, const std::string& code,
                          CurrencyDirection direction) {
    const auto body = parseObjectBody(request.body);
    if (!body.ok()) return errorResponse(body.error());
    const auto amount = FieldReader(body.value()).int32("amount");
    if (!amount.ok()) return errorResponse(amount.error());
    if (amount.value() <= 0) return errorResponse(invalidRequest("amount: must be greater than 0"));
    std::optional<IdempotencyUse> idempotency;
    if (request.idempotencyKey) {
        if (!isIdempotencyKey(*request.idempotencyKey))
            return errorResponse(invalidRequest("Idempotency-Key: must be 1 to 64 visible ASCII characters"));
        idempotency = IdempotencyUse{*request.idempotencyKey,
                                     sha256(request.method + "\n" + request.path + "\n" + request.body)};
    }
    const auto answer = service_.changeCurrency(session, code, direction, amount.value(), idempotency);
    if (!answer.ok()) return errorResponse(answer.error());
    return jsonResponse(
        {{"currency", answer.value().currency}, {"balance", answer.value().balance}, {"change", answer.value().change}});
}

}  // namespace bp::server
