// One client connection: reads requests with the header guard and Beast's parser, screens
// each header, runs the handler on a worker, writes answers in request order, and closes on
// every limit. All of its work runs on the one thread of its event loop.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/http/connection_table.h"
#include "server/http/header_guard.h"
#include "server/http/http_endpoint.h"
#include "server/http/http_limits.h"
#include "server/http/http_metrics.h"
#include "server/http/parked_requests.h"
#include "server/http/worker_pool.h"

namespace bp::server {

// What the connections of one listener share.
struct ListenerContext {
    const HttpLimits& limits;
    HttpEndpoint& endpoint;
    WorkerPool& workers;
    ParkedRequests& parked;
    HttpMetrics& metrics;
    ConnectionTable& table;
    const std::atomic<bool>& stopping;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    using Socket = boost::asio::ip::tcp::socket;
    using Clock = std::chrono::steady_clock;

    HttpConnection(Socket socket, ListenerContext& context);

    void start();
    // From any thread: the table took this connection out to make room.
    void evict();
    // From any thread: the server stops. Closes at once unless a request is being answered.
    void beginShutdown();
    // From any thread: closes now, whatever it is doing.
    void close();

private:
    enum class Phase { Idle, Header, Body, Handling, Writing, Lingering, Closed };
    struct Job;

    void waitForRequest();
    void beginRequest();
    void readMore();
    void parse();
    void parseHeader();
    void parseBody();
    void onHeader();
    void dispatch();
    // To a worker, unless memory answered it first.
    void handOff(std::shared_ptr<HttpRequest> request, std::uint64_t sequence);
    void onAnswer(std::uint64_t sequence, HttpAnswer answer);
    void refuse(int status);
    // Reports the answer to the endpoint, then writes it.
    void send(HttpAnswer answer, bool closeAfter);
    void write(HttpAnswer answer, bool closeAfter);
    void writeSome(std::shared_ptr<Job> job);
    void linger();
    void drain();
    void closeNow();

    void setDeadline(Clock::time_point deadline);
    void armTimer(Clock::time_point expiry);
    void onDeadline();

    std::string_view unread() const { return {buffer_.get() + begin_, end_ - begin_}; }
    void reserveBuffer(std::size_t free);
    void releaseBuffer();

    Socket socket_;
    ListenerContext& context_;
    boost::asio::steady_timer timer_;
    Clock::time_point deadline_{};
    Clock::time_point timerExpiry_{};
    bool timerArmed_ = false;

    Phase phase_ = Phase::Idle;
    std::unique_ptr<char[]> buffer_;  // [begin_, end_) not yet parsed; released while idle
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    HeaderGuard guard_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::string clientAddress_;

    Clock::time_point requestStart_{};  // the end of its header, once read
    std::string_view route_ = "unmatched";
    std::string method_;
    std::string target_;
    bool headOnly_ = false;
    bool http10_ = false;
    bool keepAlive_ = true;
    bool answerOnIoThread_ = false;
    Clock::time_point sendBy_{};           // the whole answer is sent by then, or the connection closes
    std::uint64_t sequence_ = 0;           // of the request being handled
    std::shared_ptr<std::atomic<bool>> abandoned_;  // set when the deadline answered first
    std::size_t drained_ = 0;
};

}  // namespace bp::server
