// One secret per deployment, on every engine: the first start records its fingerprint, an
// instance with another secret refuses to start and changes nothing, and a rotation re-keys the
// custom-ID hashes at once while tickets of the old secret stay valid for the window.
#include "server_test_support.h"

namespace bp::server::test {
namespace {

// The recorded fingerprint tells these secrets apart, so the tests rely only on the three being
// different. kFirst is always the one a fresh database records.
constexpr const char* kFirst = "first-deployment-secret-7b2e91c4d05a";
constexpr const char* kSecond = "second-deployment-secret-3f6a08e1b9c7";
constexpr const char* kThird = "third-deployment-secret-c41d9e2a6f05";
// Serves both as the configured window and as the step the clock is advanced by, so the expiry
// check lands exactly on the window's end.
constexpr auto kWindow = std::chrono::hours(2);

class Secrets : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { SKIP_WITHOUT_ENGINE(GetParam()); }

    // A host with `secret` (rotating from `previous`), or nullptr with the reason in `error`.
    std::unique_ptr<ServiceHost> start(const char* secret, const char* previous = nullptr) {
        ServiceHostConfig config;
        config.database = database_.url();
        config.openStorage = openStorage;
        config.settings = testSettings();
        config.secret = secret;
        if (previous) config.previousSecret = previous;
        config.secretRotationWindow = kWindow;
        config.threads = 4;
        config.clock = clock_;
        error_.clear();
        return ServiceHost::start(std::move(config), error_);
    }

    // With `create` false, a 200 proves that the custom ID still hashes to a stored account,
    // because a miss cannot be hidden by creating a new one.
    static Reply login(ServiceHost& host, const std::string& customId, bool create) {
        return Client(host.port()).post("/v1/auth/custom-id", {{"custom_id", customId}, {"create_account", create}});
    }
    static int inventoryStatus(ServiceHost& host, const std::string& ticket) {
        return Client(host.port()).get("/v1/players/me/inventory", ticket).status;
    }

    TestDatabase database_{GetParam()};
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(UtcTime(std::chrono::hours(24 * 365 * 50)));
    std::string error_;
};

TEST_P(Secrets, AnotherSecretRefusesToStartNamingTheFixAndChangesNothing) {
    std::string playerId;
    {
        // The enclosing scope stops this host before the next start, so later hosts see only what
        // was written to the database.
        auto host = start(kFirst);
        ASSERT_TRUE(host) << error_;
        const auto created = login(*host, "keeper", true);
        ASSERT_EQ(created.status, 200);
        playerId = created.body["player_id"];
        const auto record = host->storage().secretRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->fingerprint.size(), 64u);
        // The stored record must not contain the secret in plain text.
        EXPECT_EQ(record->fingerprint.find(kFirst), std::string::npos);
    }
    // The host is a temporary that stops at the end of this statement, so no other instance is
    // running during the refused starts below.
    const auto before = start(kFirst)->storage().secretRecord();
    EXPECT_FALSE(start(kSecond));
    EXPECT_NE(error_.find("refusing to start"), std::string::npos) << error_;
    EXPECT_NE(error_.find("--previous-secret-file"), std::string::npos) << error_;
    // The refusal is likely to end up in logs, so it must not repeat the secret.
    EXPECT_EQ(error_.find(kSecond), std::string::npos);
    // A previous secret that is not the recorded one does not rotate either.
    EXPECT_FALSE(start(kSecond, kThird));

    auto host = start(kFirst);
    ASSERT_TRUE(host) << error_;
    const auto record = host->storage().secretRecord();
    // An unchanged fingerprint and generation 0 show that neither refused start wrote to the
    // record, not even the one that offered a previous secret.
    EXPECT_EQ(record->fingerprint, before->fingerprint);
    EXPECT_EQ(record->generation, 0);
    const auto again = login(*host, "keeper", false);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["player_id"], playerId);
}

TEST_P(Secrets, RotationReKeysEveryAccountAndHonoursOldTicketsForTheWindow) {
    std::string playerId;
    std::string oldTicket;
    {
        auto host = start(kFirst);
        ASSERT_TRUE(host) << error_;
        const auto created = login(*host, "traveller", true);
        playerId = created.body["player_id"];
        oldTicket = created.body["session_ticket"];
        // Together with "traveller" this leaves 701 accounts to re-key. The last one, crowd-699,
        // is looked up after the rotation to show that it did not stop partway.
        for (int i = 0; i < 700; ++i) ASSERT_EQ(login(*host, "crowd-" + std::to_string(i), true).status, 200);
    }
    {
        // kFirst matches the recorded secret, so this start rotates to kSecond and raises the
        // generation from 0 to 1.
        auto host = start(kSecond, kFirst);
        ASSERT_TRUE(host) << error_;
        EXPECT_EQ(host->storage().secretRecord()->generation, 1);
        const auto found = login(*host, "traveller", false);
        ASSERT_EQ(found.status, 200) << found.raw;
        EXPECT_EQ(found.body["player_id"], playerId);
        EXPECT_FALSE(found.body["newly_created"].get<bool>());
        EXPECT_EQ(login(*host, "crowd-699", false).status, 200);
        EXPECT_EQ(inventoryStatus(*host, oldTicket), 200);
        EXPECT_EQ(inventoryStatus(*host, found.body["session_ticket"]), 200);
        // The clock has not moved since the rotation, so this puts it exactly two hours later. The
        // 401 below shows that the window excludes its end.
        clock_->advance(kWindow);
        EXPECT_EQ(inventoryStatus(*host, oldTicket), 401);
    }
    // From now on the new secret alone, and never the old one again.
    EXPECT_FALSE(start(kFirst));
    {
        auto host = start(kSecond);
        ASSERT_TRUE(host) << error_;
        EXPECT_EQ(login(*host, "traveller", false).body["player_id"], playerId);
    }
    // The second rotation names kSecond as the previous secret, since that is now the recorded
    // one. "traveller" must survive being re-keyed twice.
    auto host = start(kThird, kSecond);
    ASSERT_TRUE(host) << error_;
    EXPECT_EQ(host->storage().secretRecord()->generation, 2);
    EXPECT_EQ(login(*host, "traveller", false).body["player_id"], playerId);
    EXPECT_EQ(login(*host, "stranger", false).status, 404);
}

TEST_P(Secrets, AnInstanceLeftOnTheOldSecretCreatesNoSecondAccount) {
    if (GetParam() != Engine::Postgres) GTEST_SKIP() << "several instances share a database on PostgreSQL only";
    // This host keeps running through the rotation below and still hashes custom IDs with kFirst.
    auto old = start(kFirst);
    ASSERT_TRUE(old) << error_;
    const std::string playerId = login(*old, "loyal", true).body["player_id"];
    auto rotated = start(kSecond, kFirst);
    ASSERT_TRUE(rotated) << error_;
    // Hashes made with the old secret no longer match any row, so a plain lookup would report an
    // unknown player and a creating login would add a duplicate account. Both must get 503
    // instead.
    for (const bool create : {false, true}) {
        const auto reply = login(*old, "loyal", create);
        EXPECT_EQ(reply.status, 503) << reply.raw;
    }
    EXPECT_EQ(login(*rotated, "loyal", false).body["player_id"], playerId);
}

// Runs every test above once per engine, with engineName supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, Secrets, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
