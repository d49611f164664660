// BackendClient over HTTP (the service's JSON API) on one worker thread: requests run in
// order with connect and total time-outs; answers wait in a queue for deliver().
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http/backend_client.h"

namespace bp {

struct HttpBackendSettings {
    std::string baseUrl;  // "http://127.0.0.1:8080"
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    std::function<void()> wake;  // called from the worker when an answer is ready
};

class HttpBackendClient final : public BackendClient {
public:
    explicit HttpBackendClient(HttpBackendSettings settings);
    ~HttpBackendClient() override;

    void loginWithCustomId(const std::string& customId, bool createAccount, OnResult<LoginResult> onResult,
                           OnError onError) override;
    void updateDisplayName(const std::string& name, OnResult<std::string> onResult, OnError onError) override;
    void setProfileLanguage(const std::string& code, OnResult<std::string> onResult, OnError onError) override;
    void updateStatistic(const std::string& name, std::int32_t value, OnResult<std::int32_t> onResult,
                         OnError onError) override;
    void getLeaderboard(const std::string& statistic, int start, int max,
                        OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) override;
    void getLeaderboardAroundMe(const std::string& statistic, int max,
                                OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) override;
    void getInventory(OnResult<Inventory> onResult, OnError onError) override;
    void addCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                     OnError onError) override;
    void subtractCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                          OnError onError) override;

    void deliver() override;
    bool loggedIn() const override;
    std::size_t pending() const override;

    // One HTTP exchange as the worker sees it.
    struct Exchange {
        std::string call;
        std::string method;  // "GET", "POST", "PUT"
        std::string path;
        std::string body;    // JSON, empty for GET
        bool needsTicket = true;
    };
    struct Answer {
        int status = 0;
        std::string body;
        std::string transferError;  // set when no HTTP answer arrived
    };

private:
    using Handler = std::function<void(const Answer&)>;  // runs on the main thread
    struct Job {
        Exchange exchange;
        Handler handle;
    };

    void submit(Exchange exchange, Handler handle);
    void refuse(const std::string& call, OnError onError);
    void run();
    Answer perform(const Exchange& exchange);

    HttpBackendSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wakeWorker_;
    std::deque<Job> requests_;
    std::deque<std::function<void()>> answers_;
    std::size_t inFlight_ = 0;
    std::string ticket_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace bp
