// The desktop's transport: cpp-httplib on one worker thread, with connect and total time-outs.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/http/http_backend_client.h"
#include "platform/http/http_transport.h"

namespace bp {

class HttplibTransport final : public HttpTransport {
public:
    explicit HttplibTransport(HttpBackendSettings settings);
    ~HttplibTransport() override;

    void start(HttpExchange exchange, Done done) override;

private:
    void run();
    HttpAnswer perform(const HttpExchange& exchange) const;

    HttpBackendSettings settings_;
    std::mutex mutex_;
    std::condition_variable wakeWorker_;
    std::deque<std::pair<HttpExchange, Done>> exchanges_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace bp
