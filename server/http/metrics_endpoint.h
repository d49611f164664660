// The metrics listening address: GET /metrics in the Prometheus text format, nothing else.
#pragma once

#include "server/core/metrics.h"
#include "server/http/http_endpoint.h"

namespace bp::server {

class MetricsEndpoint final : public HttpEndpoint {
public:
    explicit MetricsEndpoint(const Metrics& metrics) : metrics_(metrics) {}

    Screening screen(const RequestHead& head) const override;
    HttpAnswer answer(const HttpRequest& request) override;
    HttpAnswer failure(int status) const override;
    void answered(std::string_view, std::string_view, const HttpAnswer&, std::chrono::steady_clock::duration) override {}

private:
    const Metrics& metrics_;
};

}  // namespace bp::server
