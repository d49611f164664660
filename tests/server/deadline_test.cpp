// The front end's backstop for handlers that hang (a database that stopped answering): at the
// request time-out the client gets 503 with Retry-After, health probes are answered all the
// while, a full queue refuses at once, and a late answer never reaches the connection. Before
// it, the API's storage calls give up at the request's deadline.
#include <condition_variable>
#include <mutex>

#include "server/http/api.h"
#include "server/http/http_server.h"
#include "server/http/public_endpoint.h"
#include "server/open_storage.h"
#include "server_test_support.h"
#include "stalling_vfs.h"

namespace bp::server::test {
namespace {

using namespace std::chrono_literals;

// /healthz answers on the I/O thread; every other path blocks its worker until released.
class HangingEndpoint final : public HttpEndpoint {
public:
    Screening screen(const RequestHead& head) const override {
        if (head.target == "/healthz") return {std::nullopt, true, "/healthz"};
        return {std::nullopt, false, "/hang"};
    }
    HttpAnswer answer(const HttpRequest& request) override {
        HttpAnswer answer;
        if (request.message.target() == "/healthz") {
            answer.body = R"({"status":"ok"})";
            return answer;
        }
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, 10s, [this] { return release_; });
        answer.body = R"({"late":true})";
        return answer;
    }
    HttpAnswer failure(int status) const override { return PublicEndpoint::fromApi(Api::transportError(status), "unmatched"); }
    void answered(std::string_view, std::string_view, const HttpAnswer&, std::chrono::steady_clock::duration) override {}

    void release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

TEST(Deadline, HungHandlersAreAnswered503AtTheRequestTimeOutWhileHealthAnswers) {
    HttpLimits limits;
    limits.requestTimeout = 500ms;
    limits.maxQueuedRequests = 2;
    limits.shutdownGrace = 1s;
    PrometheusMetrics registry;
    HttpMetrics metrics(registry);
    HangingEndpoint endpoint;
    HttpServer server(limits, 1, 2, metrics);
    std::string error;
    const int port = server.listen("127.0.0.1", 0, endpoint, 100, "test", error);
    ASSERT_GT(port, 0) << error;
    server.start();

    // Two workers hang, two requests wait in the queue, the fifth finds it full.
    constexpr int kHung = 5;
    std::vector<std::unique_ptr<RawConnection>> hung;
    const auto sent = std::chrono::steady_clock::now();
    for (int i = 0; i < kHung; ++i) {
        hung.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(hung.back()->send(httpRequest("GET", "/hang")));
        std::this_thread::sleep_for(10ms);
    }
    const auto refused = hung.back()->answers(1, 200ms);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 503);
    for (int i = 0; i < 3; ++i) {
        const long took = probeMillis(port);
        EXPECT_GE(took, 0);
        EXPECT_LT(took, 200);
        std::this_thread::sleep_for(50ms);
    }
    for (int i = 0; i < kHung - 1; ++i) {
        const auto answers = hung[static_cast<std::size_t>(i)]->answers(1, 2s);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 1500ms);
        EXPECT_EQ(answers[0].status, 503);
        EXPECT_EQ(answers[0].headers.at("retry-after"), std::to_string(kRetryAfterSeconds));
        EXPECT_EQ(nlohmann::json::parse(answers[0].body)["error"]["code"], "service_unavailable");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - sent, limits.requestTimeout);

    // The connections stay usable, and the hung handlers' late answers are dropped.
    endpoint.release();
    for (auto& connection : hung) {
        ASSERT_TRUE(connection->send(httpRequest("GET", "/healthz")));
        const auto answers = connection->answers(2, 300ms);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].body, R"({"status":"ok"})");
    }
    server.stop();
}

// What the worker runs: the storage's own budget (10 s) is far longer than the request's
// deadline, so only the deadline the endpoint sets ends the wait for a stalled commit.
TEST(Deadline, ApiCallsGiveUpAtTheRequestsDeadlineBeforeTheFrontEndAnswers) {
    TestDatabase database(Engine::Sqlite);
    ScopedStallingSync disk;
    std::string error;
    auto storage = openStorage(stallingDatabaseUrl(database.dir() / "service.db"), {2, std::chrono::seconds(10), nullptr}, error);
    ASSERT_TRUE(storage) << error;
    ManualClock clock(UtcTime(std::chrono::hours(24 * 365 * 50)));
    Service service(*storage, {}, std::string(kTestSecret), clock);
    const auto login = service.login("in-a-hurry", true, "127.0.0.1");
    ASSERT_TRUE(login.ok());
    PrometheusMetrics registry;
    HttpMetrics metrics(registry);
    Api api(service, metrics);
    PublicEndpoint endpoint(api, nullptr, metrics, {}, 100ms, ClientAddress({}));

    HttpRequest request;
    request.message.method(boost::beast::http::verb::post);
    request.message.target("/v1/players/me/currency/GG/add");
    request.message.set(boost::beast::http::field::authorization, "Bearer " + login.value().sessionTicket);
    request.message.body() = R"({"amount":5})";
    disk->stall(std::chrono::seconds(5));
    const auto started = std::chrono::steady_clock::now();
    request.answerBy = started + 400ms;
    const HttpAnswer answer = endpoint.answer(request);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answer.status, 503) << answer.body;
    EXPECT_EQ(nlohmann::json::parse(answer.body)["error"]["code"], "service_unavailable");
    EXPECT_LT(took, 2s);
    disk->resume();
}

}  // namespace
}  // namespace bp::server::test
