// Routing between the API and the web root, and the HTTP form of their answers.
#include "server/http/public_endpoint.h"

#include <boost/beast/core/string.hpp>

#include <charconv>

#include "server/core/percent_encoding.h"
#include "server/storage/deadline.h"

namespace bp::server {

namespace {

namespace http = boost::beast::http;

// Splits requests by path: API paths become an ApiRequest for Api::handle, all others go to the
// static site if there is one. screen() makes this choice from the head and can refuse at once;
// answer() makes it again with the same isApiPath test, so the two agree. Both kinds of result end
// up as an HttpAnswer, and errors from either side pass through fromApi, which adds the headers
// their status calls for. answered() then feeds the metrics and the optional log.
constexpr std::string_view kStaticRoute = "static";
// A threshold, not an exact length: it is tested before each character, so an escape begun at 199
// characters brings the text to 203 before "..." is added.
constexpr std::size_t kLoggedPathChars = 200;

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

std::map<std::string, std::string> queryOf(std::string_view target) {
    std::map<std::string, std::string> query;
    const auto mark = target.find('?');
    if (mark == std::string_view::npos) return query;
    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        const std::string_view name = pair.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        // A part with a bad escape is kept as sent: an unknown name is ignored and a value
        // fails its parameter's check, so it is refused by name rather than read as something else.
        // The first of repeated names counts.
        query.emplace(percentDecoded(name, true).value_or(std::string(name)),
                      percentDecoded(value, true).value_or(std::string(value)));
    }
    return query;
}

// Makes a path fit for one log line. A newline becomes \x0a, and the backslash itself is escaped
// too, so a literal "\x0a" in the path cannot be mistaken for an escape.
std::string printablePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : path) {
        if (out.size() >= kLoggedPathChars) {
            out += "...";
            break;
        }
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// The API's error for a status the web root answered.
api::Error staticError(int status) {
    // Statuses without a case of their own keep their number and share a general text, one for 500
    // and above and one for the rest.
    switch (status) {
    case 404: return {404, "not_found", "No such resource.", {}};
    case 405: return {405, "method_not_allowed", "This resource does not accept this method.", {"allowed: GET, HEAD"}};
    case 403: return {403, "forbidden", "This resource is not served.", {}};
    case 416: return {416, "range_not_satisfiable", "The requested range is not available.", {}};
    default:
        if (status >= 500) return {status, "internal_error", "The server failed.", {}};
        return {status, "invalid_request", "The request is not valid.", {}};
    }
}

bool isHeader(std::string_view name, std::string_view wanted) { return boost::beast::iequals(name, wanted); }

}  // namespace

ApiRequest PublicEndpoint::apiRequest(const HttpRequest& request) const {
    const auto& message = request.message;
    const std::string_view target = message.target();
    std::vector<std::string_view> forwardedFor;
    for (auto [line, end] = message.equal_range("X-Forwarded-For"); line != end; ++line)
        forwardedFor.push_back(line->value());
    ApiRequest call{std::string(message.method_string()),
                    std::string(pathOf(target)),
                    queryOf(target),
                    std::string(message[http::field::authorization]),
                    std::nullopt,
                    message.body(),
                    clientAddress_.of(request.clientAddress, forwardedFor)};
    if (const auto key = message.find("Idempotency-Key"); key != message.end()) call.idempotencyKey = std::string(key->value());
    return call;
}

// The web root's refusal in the API's form; a 405 names the methods it serves.
HttpAnswer PublicEndpoint::staticRefusal(int status) {
    auto refusal = fromApi(Api::errorResponse(staticError(status)), kStaticRoute);
    if (status == 405) refusal.headers.emplace_back("Allow", "GET, HEAD");
    return refusal;
}

// The slash in the prefix matters: "/v1/x" is an API path, while "/v1x" belongs to the web root.
bool isApiPath(std::string_view path) { return path == "/healthz" || path == "/v1" || path.starts_with("/v1/"); }

HttpAnswer PublicEndpoint::fromApi(ApiResponse response, std::string_view route) {
    HttpAnswer answer;
    answer.status = response.status;
    answer.body = std::move(response.body);
    answer.sharedBody = std::move(response.sharedBody);
    answer.route = route;
    if (!response.allow.empty()) answer.headers.emplace_back("Allow", std::move(response.allow));
    if (answer.status == 401) answer.headers.emplace_back("WWW-Authenticate", "Bearer");
    if (answer.status == 503) answer.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
    if (answer.status == 429)
        answer.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, response.retryAfter.count())));
    if (answer.status == 204) answer.contentType.clear();
    return answer;
}

HttpEndpoint::Screening PublicEndpoint::screen(const RequestHead& head) const {
    const std::string_view path = pathOf(head.target);
    if (isApiPath(path)) {
        const Route* route = nullptr;
        // `route` is filled in by api_.screen; it is read below only when there was no refusal.
        if (auto refusal = api_.screen(head.method, path, route)) return {fromApi(std::move(*refusal), "unmatched"), false};
        return {std::nullopt, false, route->pattern};
    }
    // Comes after the API branch, so a server without a web root still serves the API and answers
    // 404 elsewhere.
    if (!site_) return {fromApi(Api::errorResponse(staticError(404)), "unmatched"), false};
    if (head.method != "GET" && head.method != "HEAD") return {staticRefusal(405), false, kStaticRoute};
    return {std::nullopt, false, kStaticRoute};
}

HttpAnswer PublicEndpoint::answer(const HttpRequest& request) {
    if (!isApiPath(pathOf(request.message.target()))) return answerStatic(request);
    // Set on the thread that runs the handler: a worker.
    const RequestDeadline deadline(request.answerBy - storageMargin_);
    return fromApi(api_.handle(apiRequest(request)), "unmatched");
}

std::optional<HttpAnswer> PublicEndpoint::answerFromMemory(const HttpRequest& request) {
    if (!isApiPath(pathOf(request.message.target()))) return std::nullopt;
    try {
        if (auto response = api_.handleFromMemory(apiRequest(request))) return fromApi(std::move(*response), "unmatched");
    } catch (const std::exception&) {
        // Out of memory, say: a worker answers it the usual way.
    }
    return std::nullopt;
}

bool PublicEndpoint::answerFromMemoryLater(const HttpRequest& request, std::function<void(LaterAnswer)> resume) {
    const std::string_view path = pathOf(request.message.target());
    if (!isApiPath(path)) return false;
    return api_.afterVersionRead(
        request.message.method_string(), path, request.answerBy - storageMargin_,
        [this, resume = std::move(resume)](std::shared_ptr<const LeaderboardVersions> versions) {
            resume([this, versions = std::move(versions)](const HttpRequest& request) -> std::optional<HttpAnswer> {
                if (!versions) return std::nullopt;
                const FreshVersions fresh(*versions);
                return answerFromMemory(request);
            });
        });
}

HttpAnswer PublicEndpoint::answerStatic(const HttpRequest& request) const {
    const auto& message = request.message;
    const StaticAnswer found = site_->answer({message.method_string(), message.target(), message[http::field::accept_encoding],
                                             message[http::field::if_none_match]});
    // Only the status is taken over from a refusal; body and headers are made anew in the API's
    // form.
    if (found.status >= 400) return staticRefusal(found.status);
    HttpAnswer answer;
    answer.status = found.status;
    answer.route = kStaticRoute;
    // Drops the preset type, so an answer for which the site names none, as a 304 may, goes out
    // without one.
    answer.contentType.clear();
    answer.sharedBody = found.body;
    // Content-Type and Content-Length move into their own fields. Connection, Date and
    // Transfer-Encoding are left out, as they belong to the connection and the sending side rather
    // than to the file.
    for (const auto& [name, value] : found.headers) {
        if (isHeader(name, "Content-Type")) {
            answer.contentType = value;
        } else if (isHeader(name, "Content-Length")) {
            std::size_t length = 0;
            // A length that does not parse leaves contentLength unset. A parsed one survives only
            // for an answer without a body, such as one to HEAD.
            if (std::from_chars(value.data(), value.data() + value.size(), length).ec == std::errc()) answer.contentLength = length;
        } else if (!isHeader(name, "Connection") && !isHeader(name, "Date") && !isHeader(name, "Transfer-Encoding")) {
            answer.headers.emplace_back(name, value);
        }
    }
    // A body given with the answer is what its length says.
    if (answer.sharedBody) answer.contentLength.reset();
    return answer;
}

HttpAnswer PublicEndpoint::failure(int status) const { return fromApi(Api::transportError(status), "unmatched"); }

void PublicEndpoint::answered(std::string_view method, std::string_view target, const HttpAnswer& answer,
                              std::chrono::steady_clock::duration took) {
    // Counted before the check for a log, so metrics do not depend on one being set.
    metrics_.observe(answer.route, answer.status, took);
    if (!log_) return;
    // An empty method or target is written as "-". The query is cut off, so values sent in it stay
    // out of the log.
    log_({method.empty() ? "-" : std::string(method), target.empty() ? "-" : printablePath(pathOf(target)), answer.status,
          std::chrono::duration_cast<std::chrono::microseconds>(took)});
}

}  // namespace bp::server
