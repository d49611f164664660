/*
 * One worker thread takes exchanges from a queue in order, performs each as a blocking HTTP call
 * and hands the answer to its callback on that same thread. start() only queues and wakes the
 * worker. The mutex guards the queue and the stop flag, while the settings are not changed after
 * construction.
 */
#include "platform/http/httplib_transport.h"

#include <httplib.h>

namespace bp {

HttpBackendClient::HttpBackendClient(HttpBackendSettings settings)
    : HttpBackendClient(std::make_unique<HttplibTransport>(settings), settings.wake) {}

// The thread starts running at once, so worker_ is declared last: the mutex, queue and flag that
// run() uses must already exist.
HttplibTransport::HttplibTransport(HttpBackendSettings settings)
    : settings_(std::move(settings)), worker_([this] { run(); }) {}

HttplibTransport::~HttplibTransport() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeWorker_.notify_all();
    // An exchange already under way is waited for, its callback included.
    worker_.join();
}

void HttplibTransport::start(HttpExchange exchange, Done done) {
    {
        std::lock_guard lock(mutex_);
        exchanges_.emplace_back(std::move(exchange), std::move(done));
    }
    wakeWorker_.notify_one();
}

void HttplibTransport::run() {
    while (true) {
        std::pair<HttpExchange, Done> next;
        {
            std::unique_lock lock(mutex_);
            wakeWorker_.wait(lock, [this] { return stopping_ || !exchanges_.empty(); });
            if (stopping_) return;
            next = std::move(exchanges_.front());
            exchanges_.pop_front();
        }
        // Runs unlocked, because the callback may call start(), which takes the same mutex.
        next.second(perform(next.first));
    }
}

HttpAnswer HttplibTransport::perform(const HttpExchange& exchange) const {
    httplib::Client client(settings_.baseUrl);
    // Splits into whole seconds and leftover microseconds: 2500 ms gives 2 and 500000.
    const auto seconds = [](std::chrono::milliseconds ms) { return std::pair{ms.count() / 1000, (ms.count() % 1000) * 1000}; };
    const auto [cs, cus] = seconds(settings_.connectTimeout);
    const auto [ts, tus] = seconds(settings_.totalTimeout);
    client.set_connection_timeout(cs, cus);
    client.set_read_timeout(ts, tus);
    client.set_write_timeout(ts, tus);
    httplib::Headers headers;
    if (!exchange.authorization.empty()) headers.emplace("Authorization", exchange.authorization);
    if (!exchange.idempotencyKey.empty()) headers.emplace("Idempotency-Key", exchange.idempotencyKey);
    // Any method other than GET or PUT is sent as a POST.
    httplib::Result result = exchange.method == "GET"   ? client.Get(exchange.path.c_str(), headers)
                             : exchange.method == "PUT" ? client.Put(exchange.path.c_str(), headers, exchange.body,
                                                                     "application/json")
                                                        : client.Post(exchange.path.c_str(), headers, exchange.body,
                                                                      "application/json");
    HttpAnswer answer;
    if (!result) {
        // A failed read is reported as a time-out too; other failures keep the library's own text.
        answer.transferError = result.error() == httplib::Error::ConnectionTimeout || result.error() == httplib::Error::Read
                                   ? "timeout"
                                   : "connection_failed (" + httplib::to_string(result.error()) + ")";
        return answer;
    }
    answer.status = result->status;
    answer.body = result->body;
    return answer;
}

}  // namespace bp
