// The game against the real service over HTTP on loopback: an account is created once and
// reused, the name and the best score reach the leaderboard, a verified game's replayed score
// shows sealed and opens its replay; and the client's contract of one callback per request when
// the service is unreachable or too slow.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "kit/format.h"
#include "savedata/save_keys.h"
#include "shell/waiting_view.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "platform/http/http_backend_client.h"
#include "server/http/service_host.h"
#include "server/storage/sqlite/sqlite_storage.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

class OnlineService : public GameSceneFixture {
public:
    void SetUp() override {
        GameSceneFixture::SetUp();
        server::ServiceHostConfig config;
        config.database = "sqlite:" + (dir_ / "service.db").string();
        config.openStorage = server::openSqliteStorage;
        config.secret = "a-test-secret-that-is-long-enough-0123456789";
        config.threads = 2;
        config.settings.statistics[0].requireVerified = requireVerified;
        // The game here plays on a fixed frame step, faster than real time.
        config.settings.verifiedGames.checkPlayingTime = false;
        std::string error;
        host = server::ServiceHost::start(std::move(config), error);
        ASSERT_TRUE(host) << error;
        http = std::make_unique<HttpBackendClient>(HttpBackendSettings{host->baseUrl(), std::chrono::seconds(2),
                                                                       std::chrono::seconds(5), {}});
        client = http.get();
    }
    void TearDown() override {
        loop.reset();
        http.reset();
        host.reset();
        GameSceneFixture::TearDown();
    }
    // Steps frames until `done` holds (answers come from another thread), at most 5 s.
    template <class Done>
    bool runUntil(Done done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            loop->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    bool requireVerified = false;
    std::unique_ptr<server::ServiceHost> host;
    std::unique_ptr<HttpBackendClient> http;
};

class VerifiedOnlineService : public OnlineService {
public:
    void SetUp() override {
        requireVerified = true;
        OnlineService::SetUp();
    }
};

TEST_F(VerifiedOnlineService, AVerifiedGameCountsSealedAPlainPostIsRefusedAndItsReplayEndsOnItsBoard) {
    save(*store, keys::isFirstName, true);
    openScene();
    ASSERT_TRUE(runUntil([&] { return http->loggedIn() && http->pending() == 0; }));
    shell().startPuzzleGame();
    ASSERT_TRUE(runUntil([&] { return board().isGameStart; }));
    ASSERT_FALSE(board().issuedGameId().empty());
    board().FirstInfoClose();
    playUntilTheEnd();
    const int score = board().rules().score();
    const std::string transcript = board().engine().transcript();
    ASSERT_TRUE(runUntil([&] { return http->pending() == 0; }));
    // The local best goes nowhere as a plain post; the game's own result stands.
    shell().backendController->UpdatePlayerStatistics(score + 1000);
    ASSERT_TRUE(runUntil([&] { return http->pending() == 0; }));
    EXPECT_FALSE(shell().backendController->unsent.bestScore()) << "a refusal is final, not kept for later";
    EXPECT_FALSE(shell().backendController->unsent.result()) << "the result went through";

    board().GoTitle();
    ASSERT_TRUE(runUntil([&] { return http->pending() == 0 && !shell().waiting->shown(); }));
    scene().ranking().RankingOpen();
    ASSERT_TRUE(runUntil([&] { return !scene().ranking().rows().empty(); }));
    run(0.5f);  // the view has popped in
    const auto& row = scene().ranking().rows().front();
    EXPECT_EQ(row.pointText->txt().text, formatN0(score));
    EXPECT_TRUE(row.seal->active);
    tap(*row.root);
    ASSERT_TRUE(runUntil([&] { return board().replaying(); }));
    for (int frame = 0; frame < 60 * 600 && !board().ended(); ++frame) loop->step();
    ASSERT_TRUE(board().ended());
    EXPECT_EQ(board().rules().score(), score);
    EXPECT_EQ(board().engine().transcript(), transcript);
}

TEST_F(OnlineService, TheAccountIsCreatedOnceAndTheNameAndScoreReachTheLeaderboard) {
    save(*store, keys::isFirstName, true);
    save(*store, keys::LANGUAGE, 1);
    openScene();
    ASSERT_TRUE(runUntil([&] { return http->loggedIn() && http->pending() == 0; }));
    const std::string id = store->preferences().get(keys::CUSTOM_ID_SAVE_KEY);
    ASSERT_EQ(id.size(), 32u);
    shell().confirmUserName("Mika");
    ASSERT_TRUE(runUntil([&] { return http->pending() == 0; }));
    shell().backendController->UpdatePlayerStatistics(4321);
    ASSERT_TRUE(runUntil([&] { return http->pending() == 0; }));
    scene().ranking().RankingOpen();
    ASSERT_TRUE(runUntil([&] { return !scene().ranking().rows().empty(); }));
    const auto& row = scene().ranking().rows().front();
    EXPECT_EQ(row.nameText->txt().text, "Mika\u3000\u3000");
    EXPECT_EQ(row.pointText->txt().text, "4,321");
    EXPECT_EQ(scene().ranking().ownRow(), nullptr);

    board().GoTitle();  // the next start logs in with the stored ID
    ASSERT_TRUE(runUntil([&] { return http->pending() == 0 && !shell().waiting->shown(); }));
    EXPECT_FALSE(shell().backendController->logginErr);
    EXPECT_EQ(store->preferences().get(keys::CUSTOM_ID_SAVE_KEY), id);
}

// A TCP listener that accepts and never answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct Counted {
    std::atomic<int> results{0}, errors{0};
    BackendError last;
};

// Delivers until the first callback (or `limit`), then a little longer to catch a second one.
void deliverFor(HttpBackendClient& client, const Counted& counted, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && counted.results + counted.errors == 0) {
        client.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < settle) client.deliver();
}

TEST(HttpBackendClientContract, ASilentServerGivesExactlyOneTimeOutError) {
    SilentServer silent;
    HttpBackendClient client({"http://127.0.0.1:" + std::to_string(silent.port()), std::chrono::milliseconds(200),
                              std::chrono::milliseconds(300), {}});
    Counted counted;
    client.loginWithCustomId("abc", true, [&](const LoginResult&) { ++counted.results; },
                             [&](const BackendError& e) {
                                 ++counted.errors;
                                 counted.last = e;
                             });
    deliverFor(client, counted, std::chrono::seconds(3));
    EXPECT_EQ(counted.results, 0);
    EXPECT_EQ(counted.errors, 1);
    EXPECT_EQ(counted.last.code, "timeout");
    EXPECT_NE(counted.last.report().find("LoginWithCustomID"), std::string::npos);
    EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpBackendClientContract, AClosedPortGivesExactlyOneConnectionError) {
    int port = 0;
    {
        SilentServer gone;
        port = gone.port();
    }
    HttpBackendClient client({"http://127.0.0.1:" + std::to_string(port), std::chrono::milliseconds(200),
                              std::chrono::milliseconds(300), {}});
    Counted counted;
    client.loginWithCustomId("abc", true, [&](const LoginResult&) { ++counted.results; },
                             [&](const BackendError&) { ++counted.errors; });
    deliverFor(client, counted, std::chrono::seconds(3));
    EXPECT_EQ(counted.results + counted.errors, 1);
    EXPECT_EQ(counted.errors, 1);
}

TEST(HttpBackendClientContract, RequestsBeforeALoginAreRefusedAtOnce) {
    HttpBackendClient client({"http://127.0.0.1:1", std::chrono::milliseconds(100), std::chrono::milliseconds(100), {}});
    int errors = 0;
    client.updateDisplayName("x", [](const std::string&) {}, [&](const BackendError& e) {
        ++errors;
        EXPECT_EQ(e.code, "not_logged_in");
    });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(client.pending(), 0u);
}

// The real client against a service that takes connections and never answers: the first scene
// waits for the login until the request time-out, then says once that it is offline; the next
// scene neither waits nor sends a login.
class SilentService : public GameSceneFixture {
public:
    void SetUp() override {
        GameSceneFixture::SetUp();
        http = std::make_unique<HttpBackendClient>(HttpBackendSettings{
            "http://127.0.0.1:" + std::to_string(silent.port()), std::chrono::milliseconds(200),
            std::chrono::milliseconds(300), {}});
        client = http.get();
    }
    void TearDown() override {
        loop.reset();
        http.reset();
        GameSceneFixture::TearDown();
    }
    SilentServer silent;
    std::unique_ptr<HttpBackendClient> http;
};

TEST_F(SilentService, OnlyTheFirstSceneWaitsForAServiceThatNeverAnswers) {
    save(*store, keys::isFirstName, true);
    openScene(0.05f);
    EXPECT_TRUE(shell().waiting->shown());
    for (int i = 0; i < 300 && !shell().backendController->logginErr; ++i) {
        loop->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shell().backendController->logginErr);
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(30));
    run(1.0f);

    board().GoTitle();
    loop->step();
    EXPECT_FALSE(shell().waiting->onScreen());
    EXPECT_EQ(http->pending(), 0u) << "no login at this scene's load";
    scene().ranking().RankingOpen();
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(30)) << "offline at once";
    EXPECT_EQ(http->pending(), 0u);
}

}  // namespace
}  // namespace bp::testing
