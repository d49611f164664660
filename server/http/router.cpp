// A linear route table: the API has a dozen routes.
#include "server/http/router.h"

namespace bp::server {

// Builds a route list with add() and looks requests up in it with match(). Patterns and paths go
// through the same split(), so both follow the same rules for slashes, and matches() then compares
// them one segment at a time. The segments of a pattern are copied into strings, so the caller's
// pattern need not outlive the call. Order matters: rows are tried as they were added.
void Router::add(std::string method, std::string_view pattern, RouteId id) {
    Route route{std::move(method), {}, id};
    for (const auto segment : split(pattern)) route.segments.emplace_back(segment);
    routes_.push_back(std::move(route));
}

// The result views `path`, which must stay alive while it is used. "/healthz/" splits into
// "healthz" and "", so it does not match "/healthz".
std::vector<std::string_view> Router::split(std::string_view path) {
    std::vector<std::string_view> segments;
    if (path.empty() || path.front() != '/') return segments;
    std::size_t begin = 1;
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        segments.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return segments;
}

// Leaves `params` complete only when it returns true; after a mismatch it may hold the first few
// values, which the clear() of the next attempt removes.
bool Router::matches(const Route& route, const std::vector<std::string_view>& segments, std::vector<std::string>& params) {
    if (route.segments.size() != segments.size()) return false;
    params.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& expected = route.segments[i];
        // A placeholder needs at least one character between its braces; "{}" is compared as plain
        // text.
        if (expected.size() > 2 && expected.front() == '{' && expected.back() == '}') {
            if (segments[i].empty()) return false;
            // Taken over as sent, with percent escapes left in place.
            params.emplace_back(segments[i]);
        } else if (expected != segments[i]) {
            return false;
        }
    }
    return true;
}

// Scans until path and method both fit. If only the path fits, the status turns to
// MethodNotAllowed and the method is noted: POST on "/healthz" ends with allowed "GET". A path
// that fits nothing keeps the default NotFound.
RouteMatch Router::match(std::string_view method, std::string_view path) const {
    const std::string_view effective = method == "HEAD" ? std::string_view("GET") : method;
    const auto segments = split(path);
    RouteMatch result;
    std::vector<std::string> params;
    for (const auto& route : routes_) {
        if (!matches(route, segments, params)) continue;
        if (route.method == effective) {
            result.status = RouteMatch::Status::Found;
            result.id = route.id;
            // Moving is fine here because the scan ends with this return.
            result.params = std::move(params);
            result.allowed.clear();
            return result;
        }
        result.status = RouteMatch::Status::MethodNotAllowed;
        if (!result.allowed.empty()) result.allowed += ", ";
        result.allowed += route.method;
    }
    return result;
}

// GET "/v1/leaderboards/kills/around-me" has four segments, so the three-segment leaderboard row
// is passed over and AroundMe is found with params {"kills"}. No two rows here can fit the same
// path, so their order does not affect the result.
Router Router::api() {
    Router router;
    router.add("GET", "/healthz", RouteId::Health);
    router.add("POST", "/v1/auth/custom-id", RouteId::Login);
    router.add("POST", "/v1/auth/logout", RouteId::Logout);
    router.add("PUT", "/v1/players/me/display-name", RouteId::DisplayName);
    router.add("PUT", "/v1/players/me/language", RouteId::Language);
    router.add("POST", "/v1/players/me/statistics", RouteId::Statistics);
    router.add("GET", "/v1/players/me/inventory", RouteId::Inventory);
    router.add("GET", "/v1/leaderboards/{statistic}", RouteId::Leaderboard);
    router.add("GET", "/v1/leaderboards/{statistic}/around-me", RouteId::AroundMe);
    router.add("POST", "/v1/players/me/currency/{code}/add", RouteId::CurrencyAdd);
    router.add("POST", "/v1/players/me/currency/{code}/subtract", RouteId::CurrencySubtract);
    return router;
}

}  // namespace bp::server
