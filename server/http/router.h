// Matches a method and path to a route; tells an unknown path (404) from a known path with
// the wrong method (405).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bp::server {

enum class RouteId {
    Health,
    Login,
    Logout,
    DisplayName,
    Language,
    Statistics,
    Leaderboard,
    AroundMe,
    Inventory,
    CurrencyAdd,
    CurrencySubtract,
};

struct RouteMatch {
    enum class Status { Found, NotFound, MethodNotAllowed };
    Status status = Status::NotFound;
    RouteId id = RouteId::Health;
    std::vector<std::string> params;  // the {placeholders} in order
    std::string allowed;              // for 405: the methods the path accepts
};

class Router {
public:
    // `pattern` is a path whose segments may be "{name}" placeholders matching one non-empty segment.
    void add(std::string method, std::string_view pattern, RouteId id);
    // HEAD matches like GET.
    RouteMatch match(std::string_view method, std::string_view path) const;

    // The API's routes.
    static Router api();

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        RouteId id;
    };

    static std::vector<std::string_view> split(std::string_view path);
    static bool matches(const Route& route, const std::vector<std::string_view>& segments,
                        std::vector<std::string>& params);

    std::vector<Route> routes_;
};

}  // namespace bp::server
