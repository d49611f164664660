// Writes the metrics out on the I/O thread: collecting them holds up no request.
#include "server/http/metrics_endpoint.h"

#include "server/http/api.h"
#include "server/http/public_endpoint.h"

namespace bp::server {

namespace {

// Answers a scrape from two halves: screen() judges the path and method from the head alone, and
// answer() checks neither, simply turning the registry's current values into text. Refusals and
// failures are built through PublicEndpoint::fromApi, so this address reports errors in the same
// form as the public one.
constexpr std::string_view kMetricsPath = "/metrics";

}  // namespace

HttpEndpoint::Screening MetricsEndpoint::screen(const RequestHead& head) const {
    // "/metrics?x=1" is compared as "/metrics"; without a '?', find() gives npos and substr()
    // keeps the whole target.
    const std::string_view path = head.target.substr(0, head.target.find('?'));
    if (path != kMetricsPath)
        return {PublicEndpoint::fromApi(Api::errorResponse({404, "not_found", "No such resource.", {}}), "unmatched"), false};
    if (head.method != "GET" && head.method != "HEAD") {
        ApiResponse refusal = Api::errorResponse(
            {405, "method_not_allowed", "This resource does not accept this method.", {"allowed: GET"}});
        // fromApi turns this into the Allow header.
        refusal.allow = "GET";
        return {PublicEndpoint::fromApi(std::move(refusal), kMetricsPath), false, kMetricsPath};
    }
    return {std::nullopt, true, kMetricsPath};
}

HttpAnswer MetricsEndpoint::answer(const HttpRequest&) {
    HttpAnswer answer;
    answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
    answer.body = metrics_.text();
    answer.route = kMetricsPath;
    return answer;
}

HttpAnswer MetricsEndpoint::failure(int status) const { return PublicEndpoint::fromApi(Api::transportError(status), "unmatched"); }

}  // namespace bp::server
