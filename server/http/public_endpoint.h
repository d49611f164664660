// The public listening address: /healthz and /v1/... go to the API, everything else to the
// web root's files when one is served (else 404). Answers carry the API's JSON error form,
// and every one is logged and counted. API calls run under their request's deadline.
#pragma once

#include "server/http/api.h"
#include "server/http/client_address.h"
#include "server/http/http_endpoint.h"
#include "server/http/http_metrics.h"
#include "server/http/request_log.h"
#include "server/web/static_site.h"

namespace bp::server {

class PublicEndpoint final : public HttpEndpoint {
public:
    // `site` may be null (no web root); `log` may be empty. The storage calls of a request give
    // up `storageMargin` before the front end's own 503, so that theirs (after a rollback)
    // still leaves in time. `clientAddress` tells whom each request comes from.
    PublicEndpoint(Api& api, const StaticSite* site, HttpMetrics& metrics, RequestLogSink log,
                   std::chrono::steady_clock::duration storageMargin, ClientAddress clientAddress)
        : api_(api),
          site_(site),
          metrics_(metrics),
          log_(std::move(log)),
          storageMargin_(storageMargin),
          clientAddress_(std::move(clientAddress)) {}

    Screening screen(const RequestHead& head) const override;
    HttpAnswer answer(const HttpRequest& request) override;
    std::optional<HttpAnswer> answerFromMemory(const HttpRequest& request) override;
    bool answerFromMemoryLater(const HttpRequest& request, std::function<void(LaterAnswer)> resume) override;
    HttpAnswer failure(int status) const override;
    void answered(std::string_view method, std::string_view target, const HttpAnswer& answer,
                  std::chrono::steady_clock::duration took) override;

    // The answer form of an API response: JSON, with Allow, WWW-Authenticate or Retry-After.
    static HttpAnswer fromApi(ApiResponse response, std::string_view route);

private:
    HttpAnswer answerStatic(const HttpRequest& request) const;
    ApiRequest apiRequest(const HttpRequest& request) const;
    static HttpAnswer staticRefusal(int status);

    Api& api_;
    const StaticSite* site_;
    HttpMetrics& metrics_;
    RequestLogSink log_;
    std::chrono::steady_clock::duration storageMargin_;
    ClientAddress clientAddress_;
};

// Whether a request's path (as sent, without its query) belongs to the API, else to the web root.
bool isApiPath(std::string_view path);

}  // namespace bp::server
