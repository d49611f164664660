// A linear scan over compiled patterns: the API has a dozen routes.
#include "server/http/route_table.h"

#include <algorithm>

#include "server/core/percent_encoding.h"

namespace bp::server {

namespace {

// Compiles each route pattern into segments once, then compares a request path with them segment
// by segment. A path is split before its placeholder values are decoded, so an escaped slash stays
// inside its parameter. match() tells three outcomes apart: a row fits, only the path fits, or
// nothing does. Patterns are held as views, so their text must outlive the table.
bool isPlaceholder(std::string_view segment) { return segment.size() > 2 && segment.front() == '{' && segment.back() == '}'; }

}  // namespace

// Empty segments are kept: "/" gives one empty segment and "/a/" gives "a" and "", so a trailing
// slash makes a different path. The views point into `path`.
std::vector<std::string_view> pathSegments(std::string_view path) {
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

RouteTable::RouteTable(std::vector<Route> routes) {
    for (const auto& route : routes) routes_.push_back({route, pathSegments(route.pattern)});
}

RouteMatch RouteTable::match(std::string_view method, std::string_view path) const {
    const std::string_view effective = method == "HEAD" ? std::string_view("GET") : method;
    const auto segments = pathSegments(path);
    RouteMatch result;
    for (const auto& compiled : routes_) {
        if (compiled.segments.size() != segments.size()) continue;
        std::vector<std::string> params;
        bool same = true;
        for (std::size_t i = 0; i < segments.size() && same; ++i) {
            if (isPlaceholder(compiled.segments[i])) {
                // A placeholder with a bad escape matches nothing.
                auto decoded = segments[i].empty() ? std::nullopt : percentDecoded(segments[i]);
                same = decoded.has_value();
                if (same) params.push_back(std::move(*decoded));
            } else {
                same = compiled.segments[i] == segments[i];
            }
        }
        if (!same) continue;
        if (compiled.route.method == effective) {
            result.status = RouteMatch::Status::Found;
            result.route = &compiled.route;
            result.params = std::move(params);
            result.allowed.clear();
            return result;
        }
        result.status = RouteMatch::Status::MethodNotAllowed;
        if (!result.allowed.empty()) result.allowed += ", ";
        result.allowed += compiled.route.method;
    }
    return result;
}

}  // namespace bp::server
