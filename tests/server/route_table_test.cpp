// Front-end parts that need no connection: the route table over the API's routes, and the
// client address behind trusted proxies.
#include <gtest/gtest.h>

#include "server/http/api.h"
#include "server/http/client_address.h"
#include "server/http/route_table.h"

namespace bp::server {
namespace {

TEST(Router, TellsUnknownPathsFromWrongMethods) {
    const RouteTable router(Api::routes());
    struct Case {
        const char* method;
        const char* path;
        RouteMatch::Status status;
    };
    const std::vector<Case> cases = {
        {"GET", "/healthz", RouteMatch::Status::Found},
        {"HEAD", "/healthz", RouteMatch::Status::Found},
        {"POST", "/healthz", RouteMatch::Status::MethodNotAllowed},
        {"GET", "/v1/leaderboards/Mobile_Ranking/around-me", RouteMatch::Status::Found},
        {"GET", "/v1/leaderboards/", RouteMatch::Status::NotFound},
        {"GET", "/v1/leaderboards", RouteMatch::Status::NotFound},
        {"POST", "/v1/players/me/currency/GG/add", RouteMatch::Status::Found},
        {"PUT", "/v1/players/me/currency/GG/add", RouteMatch::Status::MethodNotAllowed},
        {"POST", "/v1/players/me/currency/GG/multiply", RouteMatch::Status::NotFound},
        {"GET", "", RouteMatch::Status::NotFound},
        {"GET", "healthz", RouteMatch::Status::NotFound},
        {"GET", "/healthz/", RouteMatch::Status::NotFound},
        {"TRACE", "/healthz", RouteMatch::Status::MethodNotAllowed},
        // A placeholder with a bad escape is no name at all.
        {"GET", "/v1/leaderboards/Week%2", RouteMatch::Status::NotFound},
        {"GET", "/v1/leaderboards/Week%zzly", RouteMatch::Status::NotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(router.match(c.method, c.path).status, c.status) << c.method << " " << c.path;
    const auto leaderboard = router.match("GET", "/v1/leaderboards/Weekly");
    ASSERT_NE(leaderboard.route, nullptr);
    EXPECT_EQ(leaderboard.route->pattern, "/v1/leaderboards/{statistic}");
    EXPECT_EQ(leaderboard.params, std::vector<std::string>{"Weekly"});
    EXPECT_EQ(router.match("DELETE", "/v1/players/me/display-name").allowed, "PUT");
    EXPECT_EQ(router.match("GET", "/v1/leaderboards/Week%20ly").params, std::vector<std::string>{"Week ly"});
}

TEST(ClientAddress, TrustsForwardedForOnlyFromTrustedProxies) {
    const ClientAddress resolve({*IpNetwork::parse("10.0.0.0/8"), *IpNetwork::parse("fd00::1")});
    struct Case {
        const char* what;
        const char* peer;
        std::vector<std::string_view> forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"no proxy", "203.0.113.7", {}, "203.0.113.7"},
        {"an untrusted peer's header is ignored", "203.0.113.7", {"198.51.100.1"}, "203.0.113.7"},
        {"the proxy's entry", "10.1.2.3", {"198.51.100.1"}, "198.51.100.1"},
        {"what the client wrote before it is ignored", "10.1.2.3", {"192.0.2.9, 198.51.100.1"}, "198.51.100.1"},
        {"a client's own line before the proxy's", "10.1.2.3", {"192.0.2.9", "198.51.100.1"}, "198.51.100.1"},
        {"a chain of trusted proxies", "10.1.2.3", {"198.51.100.1, 10.9.9.9"}, "198.51.100.1"},
        {"a proxy without a header", "10.1.2.3", {}, "10.1.2.3"},
        {"a malformed entry stops at the proxy that wrote it", "10.1.2.3", {"198.51.100.1, junk"}, "10.1.2.3"},
        {"IPv6 peers", "fd00::1", {" 2001:db8::5 "}, "2001:db8::5"},
        {"an IPv4 peer on a dual-stack socket", "::ffff:10.1.2.3", {"198.51.100.1"}, "198.51.100.1"},
        {"IPv4 networks do not hold IPv6 addresses", "::1", {"198.51.100.1"}, "::1"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve.of(c.peer, c.forwardedFor), c.client) << c.what;
}

}  // namespace
}  // namespace bp::server
