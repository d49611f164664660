// What one listening address serves, as the HTTP front end sees it: a look at each request's
// header before its body is read, the answer to a whole request, the answers to requests the
// front end refuses itself, and a report of every answer sent.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bp::server {

struct HttpAnswer {
    int status = 200;
    std::string contentType = "application/json";  // empty: none
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type, Content-Length, Connection, Date
    std::string body;
    std::shared_ptr<const std::string> sharedBody;  // sent instead of `body` when set (cached files)
    std::optional<std::size_t> contentLength;       // announced instead of the body's size (HEAD without a body)
    std::string_view route = "unmatched";           // the metrics label: a route pattern, static storage
    bool close = false;                             // close the connection after this answer
};

struct RequestHead {
    std::string_view method;
    std::string_view target;
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;

    bool announcesBody() const { return chunked || (contentLength && *contentLength > 0); }
};

struct HttpRequest {
    boost::beast::http::request<boost::beast::http::string_body> message;
    std::string clientAddress;
    // When the front end stops waiting for the answer and sends 503 itself.
    std::chrono::steady_clock::time_point answerBy;
};

class HttpEndpoint {
public:
    struct Screening {
        std::optional<HttpAnswer> refusal;  // answered at once; a body the request announced is never read
        bool answerOnIoThread = false;      // the answer cannot block (it touches no database)
        std::string_view route = "unmatched";  // the metrics label of what follows
    };

    virtual ~HttpEndpoint() = default;

    // On an I/O thread once the header is in: must not block.
    virtual Screening screen(const RequestHead& head) const = 0;
    // On a worker thread (or the I/O thread when screened so). Called from several threads at once.
    virtual HttpAnswer answer(const HttpRequest& request) = 0;
    // On an I/O thread before the request goes to a worker: its answer when it can be given from
    // memory without waiting on anything, else nullopt. Must not block.
    virtual std::optional<HttpAnswer> answerFromMemory(const HttpRequest&) { return std::nullopt; }
    // What memory may answer once the database confirms that what memory holds is current.
    using LaterAnswer = std::function<std::optional<HttpAnswer>(const HttpRequest&)>;
    // On an I/O thread when answerFromMemory gave nothing: true when such a request may wait for
    // that confirmation without a worker; then `resume` is called once, from another thread, with
    // the answer to try on the request's I/O thread (nullopt from it: a worker answers). Must not block.
    virtual bool answerFromMemoryLater(const HttpRequest&, std::function<void(LaterAnswer)>) { return false; }
    // The answer to what the front end refuses by itself: 400, 408, 413, 414, 431, 503, 505.
    virtual HttpAnswer failure(int status) const = 0;
    // Every answer sent; `method` and `target` are empty when the request line was not readable.
    virtual void answered(std::string_view method, std::string_view target, const HttpAnswer& answer,
                          std::chrono::steady_clock::duration took) = 0;
};

}  // namespace bp::server
