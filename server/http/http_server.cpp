// Accept loops, the event loop's threads and the orderly stop.
#include "server/http/http_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/http/connection_table.h"
#include "server/http/http_connection.h"
#include "server/http/worker_pool.h"

namespace bp::server {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

// After the process runs out of file descriptors, accepting pauses for this long instead of
// spinning on the error.
constexpr std::chrono::milliseconds kAcceptPause{50};
// How long stop() waits per listener once it has closed the connections that outlived the grace.
// The result of that wait is not checked, so a connection that still lingers cannot hold up the
// shutdown.
constexpr std::chrono::milliseconds kForcedCloseWait{500};

}  // namespace

// One event loop per I/O thread: a connection lives on one loop, so its handlers never contend
// with other threads for a shared queue, and no thread wakes another to run them.
struct HttpServer::Loop {
    Loop(std::size_t ioThreads, std::size_t workerThreads, std::size_t maxQueued) : workers(workerThreads, maxQueued) {
        for (std::size_t i = 0; i < ioThreads; ++i) {
            // The hint 1 tells Asio that a single thread runs this context, which start() keeps to
            // by giving each context one thread.
            contexts.push_back(std::make_unique<net::io_context>(1));
            // Without a work guard, run() would return as soon as its loop had nothing pending,
            // and the thread would end while the server is still up.
            work.push_back(net::make_work_guard(*contexts.back()));
        }
    }

    // The loop of the next connection, in turn.
    net::io_context& next() { return *contexts[turn++ % contexts.size()]; }

    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
    std::atomic<std::size_t> turn{0};
    WorkerPool workers;
    ParkedRequests parked;
};

class HttpServer::Listener {
public:
    Listener(Loop& loop, const HttpLimits& limits, HttpEndpoint& endpoint, HttpMetrics& metrics, std::size_t maxConnections,
             std::string_view name, const std::atomic<bool>& stopping)
        : loop_(loop),
          acceptor_(loop.next()),
          pause_(acceptor_.get_executor()),
          table_(maxConnections, metrics.openConnections(name)),
          shared_{limits, endpoint, loop.workers, loop.parked, metrics, table_, stopping} {}

    // Each step runs only if the one before succeeded, so `ec` still holds the first failure when
    // the message is built. A return of 0 means failure, which is unambiguous because a bound
    // socket never reports port 0.
    int bind(const std::string& host, int port, std::string& error) {
        error_code ec;
        // make_address parses literals and resolves no names, hence the one name that is mapped by
        // hand.
        const auto address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
        if (ec) {
            error = "not an IP address: " + host;
            return 0;
        }
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        acceptor_.open(endpoint.protocol(), ec);
        // Has to precede bind() to have an effect; it lets a restarted server bind while old
        // connections of the same port are still in TIME_WAIT.
        if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
        if (ec) {
            error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
            return 0;
        }
        // Read back from the socket, since for port 0 the system has chosen the number.
        return acceptor_.local_endpoint().port();
    }

    // Posted rather than called, so the first accept also runs on the acceptor's own loop; until
    // the threads run, it just waits in the queue.
    void start() { net::post(acceptor_.get_executor(), [this] { accept(); }); }

    void stopAccepting() {
        // Closing ends a pending accept with operation_aborted, and cancelling ends a pending
        // pause with an error, so neither handler starts another accept.
        net::post(acceptor_.get_executor(), [this] {
            error_code ec;
            acceptor_.close(ec);
            pause_.cancel();
        });
    }

    ConnectionTable& table() { return table_; }

private:
    void accept() {
        // The socket is bound to the next loop in turn, while this handler runs on the acceptor's
        // loop. With 4 loops and one listener, the listener took loop 0, so connections go to
        // loops 1, 2, 3, 0 and so on.
        acceptor_.async_accept(loop_.next(), [this](error_code ec, tcp::socket socket) {
            // The is_open() check covers a handler that was already queued with success or another
            // error when the acceptor closed; its socket is dropped here.
            if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
            if (ec) {
                // Out of descriptors (or another passing fault): wait, then accept again.
                pause_.expires_after(kAcceptPause);
                pause_.async_wait([this](error_code waited) {
                    if (!waited) accept();
                });
                return;
            }
            admit(std::move(socket));
            accept();
        });
    }

    // Registers the connection before starting it, so that stop() finds it in the table. A full
    // table either refuses the newcomer, which is counted and closed, or names another connection
    // to evict in its favour.
    void admit(tcp::socket socket) {
        error_code ec;
        socket.set_option(tcp::no_delay(true), ec);
        auto connection = std::make_shared<HttpConnection>(std::move(socket), shared_);
        std::shared_ptr<HttpConnection> evicted;
        if (!table_.admit(connection, evicted)) {
            shared_.metrics.closed(CloseReason::Full);
            connection->close();
            return;
        }
        if (evicted) evicted->evict();
        connection->start();
    }

    Loop& loop_;
    tcp::acceptor acceptor_;
    net::steady_timer pause_;
    ConnectionTable table_;
    ListenerContext shared_;
};

// Both thread counts are raised to at least 1: with no context, Loop::next() would divide by zero.
// ioThreads_ is declared before loop_, so it is already set when the Loop is built from it.
HttpServer::HttpServer(const HttpLimits& limits, std::size_t ioThreads, std::size_t workerThreads, HttpMetrics& metrics)
    : limits_(limits),
      metrics_(metrics),
      ioThreads_(std::max<std::size_t>(1, ioThreads)),
      loop_(std::make_unique<Loop>(ioThreads_, std::max<std::size_t>(1, workerThreads), limits.maxQueuedRequests)) {}

HttpServer::~HttpServer() { stop(); }

// A listener that fails to bind is dropped here, so start() and stop() see only working ones.
int HttpServer::listen(const std::string& host, int port, HttpEndpoint& endpoint, std::size_t maxConnections,
                       std::string_view name, std::string& error) {
    auto listener = std::make_unique<Listener>(*loop_, limits_, endpoint, metrics_, maxConnections, name, stopping_);
    const int bound = listener->bind(host, port, error);
    if (bound > 0) listeners_.push_back(std::move(listener));
    return bound;
}

// The accepts are queued first, then each context gets its thread. The lambda refers to an element
// of `contexts`, a vector that no longer changes after construction.
void HttpServer::start() {
    for (auto& listener : listeners_) listener->start();
    for (auto& context : loop_->contexts) threads_.emplace_back([&context] { context->run(); });
}

void HttpServer::stop() {
    if (stopped_) return;
    stopped_ = true;
    stopping_ = true;
    for (auto& listener : listeners_) listener->stopAccepting();
    const auto graceEnd = std::chrono::steady_clock::now() + limits_.shutdownGrace;
    for (auto& listener : listeners_)
        for (auto& connection : listener->table().all()) connection->beginShutdown();
    bool allClosed = true;
    for (auto& listener : listeners_) allClosed = listener->table().waitUntilEmpty(graceEnd) && allClosed;
    if (!allClosed) {
        for (auto& listener : listeners_)
            for (auto& connection : listener->table().all()) connection->close();
        for (auto& listener : listeners_)
            listener->table().waitUntilEmpty(std::chrono::steady_clock::now() + kForcedCloseWait);
    }
    // A parked request's read gives up by its deadline, within a request time-out from now.
    loop_->parked.waitUntilNone(std::chrono::steady_clock::now() + limits_.requestTimeout);
    for (auto& guard : loop_->work) guard.reset();
    for (auto& context : loop_->contexts) context->stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    loop_->workers.stop();
}

}  // namespace bp::server
