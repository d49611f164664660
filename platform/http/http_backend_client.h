// BackendClient over HTTP (the service's JSON API): requests run one at a time, in order, on
// a transport with connect and total time-outs; answers wait in a queue for deliver().
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/backend/backend_client.h"
#include "platform/http/http_transport.h"

namespace bp {

struct HttpBackendSettings {
    std::string baseUrl;  // "http://127.0.0.1:8080"
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    std::function<void()> wake;  // called from the transport's thread when an answer is ready
};

class HttpBackendClient final : public BackendClient {
public:
    // Over the desktop's transport (defined with it, in httplib_transport.cpp).
    explicit HttpBackendClient(HttpBackendSettings settings);
    // Over any transport; `wake` is called when an answer is ready.
    HttpBackendClient(std::unique_ptr<HttpTransport> transport, std::function<void()> wake);
    ~HttpBackendClient() override;

    void loginWithCustomId(const std::string& customId, bool createAccount, OnResult<LoginResult> onResult,
                           OnError onError) override;
    void updateDisplayName(const std::string& name, OnResult<std::string> onResult, OnError onError) override;
    void setProfileLanguage(const std::string& code, OnResult<std::string> onResult, OnError onError) override;
    void updateStatistic(const std::string& name, std::int32_t value, const std::string& idempotencyKey,
                         OnResult<std::int32_t> onResult, OnError onError) override;
    void getLeaderboard(const std::string& statistic, int start, int max,
                        OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) override;
    void getLeaderboardAroundMe(const std::string& statistic, int max,
                                OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) override;
    void getInventory(OnResult<Inventory> onResult, OnError onError) override;
    void addCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                     OnError onError) override;
    void subtractCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                          OnError onError) override;
    void requestGame(const std::string& statistic, bool largerStart, OnResult<IssuedGame> onResult,
                     OnError onError) override;
    void postGameResult(const std::string& gameId, const std::string& transcript, std::int32_t score,
                        OnResult<VerifiedResult> onResult, OnError onError) override;
    void getGameReplay(const std::string& gameId, OnResult<GameReplay> onResult, OnError onError) override;

    void deliver() override;
    bool loggedIn() const override;
    std::size_t pending() const override;

private:
    using Handler = std::function<void(const HttpAnswer&)>;  // runs on the main thread
    struct Job {
        HttpExchange exchange;
        bool needsTicket = true;
        Handler handle;
    };

    void submit(HttpExchange exchange, Handler handle, bool needsTicket = true);
    void refuse(const std::string& call, OnError onError);
    // Hands the next waiting job to the transport, unless one is on its way.
    void startNext();
    void finished(Job job, HttpAnswer answer);

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::deque<Job> requests_;
    std::deque<std::function<void()>> answers_;
    std::size_t inFlight_ = 0;
    bool sending_ = false;
    bool closing_ = false;
    std::string ticket_;
    // Last, so it stops (and its thread ends) before anything it calls back into goes.
    std::unique_ptr<HttpTransport> transport_;
};

}  // namespace bp
