// Places from the rank counts against the plain sorted order, on every engine: after
// concurrent writers (two storage instances on PostgreSQL) with ties, values that fall, sums
// that saturate and entries crossing block boundaries; the aggregations inside the upsert;
// a database from before rank counts, and one with the rank triggers of an earlier version.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <thread>

#include "platform/random/random.h"
#include "server/core/rules.h"
#include "server/open_storage.h"
#include "server/storage/sql.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

// Checks the places a storage reports against the order of its own full leaderboard, for each
// engine the fixture is instantiated with. Most tests open a storage on a temporary database,
// create players, post seeded values and compare position, and in one case around, with the sorted
// rows; the last one goes through HTTP to watch the first hundred places. The audit's count of
// wrong rank blocks must stay 0 after concurrent writes, a rebuild and a bulk load. A TestDatabase
// is declared before the storages opened on it, so it is destroyed after them.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One statistic for each aggregation the tests use. The writers pick an index with a literal 3, so
// an entry added here would get no posts until that number changes too.
const std::vector<StatisticConfig> kStatistics = {{"Best", Aggregation::Max}, {"Total", Aggregation::Sum}, {"Latest", Aggregation::Last}};

// Throws instead of returning null, so callers use the result unchecked. Each call opens another
// storage on the same database, which is how a test gets two instances.
std::unique_ptr<Storage> open(const TestDatabase& database) {
    std::string error;
    auto storage = openStorage(database.url(), {4, std::chrono::seconds(30)}, error);
    if (!storage) throw std::runtime_error("cannot open the storage: " + error);
    return storage;
}

// Values that meet in ties, sit on both sides of block boundaries and span the whole range.
std::int32_t interestingValue(SeededRandom& random) {
    switch (random.range(0, 5)) {
    case 0:
        // Forty possible values at most among 240 players make ties certain to be common.
        return random.range(0, 40);
    case 1:
        // Lands next to multiples of 256: -1 + 256 gives 255 and 0 + 256 gives 256, neighbours on
        // two sides of a boundary.
        return random.range(-3, 3) + 256 * random.range(-2, 3);
    case 2:
        // The same around multiples of 65536, for example 65535 and 65536.
        return random.range(-2, 2) + 65536 * random.range(-3, 3);
    case 3:
        // Stays within a few steps of either end of the range, so that summed posts run past it.
        return random.range(0, 2) == 0 ? kMin + random.range(0, 3) : kMax - random.range(0, 3);
    default:
        return static_cast<std::int32_t>(random.next());
    }
}

// Both ids are needed: position and around take the internal id, while leaderboard rows name a
// player by the public one.
struct Player {
    std::int64_t id;
    std::string publicId;
};

// The hashes and public ids depend on i alone, so a second call on the same database would ask for
// the same accounts again. The result is in the order of i, and the bulk load test relies on
// public-0 and public-1 being its first two.
std::vector<Player> createPlayers(Storage& storage, int count) {
    std::vector<Player> players;
    for (int i = 0; i < count; ++i) {
        const auto login = storage.createAccount("hash-" + std::to_string(i), "public-" + std::to_string(i), UtcTime{}, "");
        players.push_back({login.account.id, login.account.publicId});
    }
    return players;
}

class Ranks : public ::testing::TestWithParam<Engine> {};

TEST_P(Ranks, PlacesAndPagesMatchTheSortedOrderAfterConcurrentWriters) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    std::vector<std::unique_ptr<Storage>> instances;
    instances.push_back(open(database));
    // With two instances the writers alternate between them, four on each, so counts must hold
    // across separate storages on one database.
    if (GetParam() == Engine::Postgres) instances.push_back(open(database));
    const auto players = createPlayers(*instances[0], 240);

    constexpr int kWriters = 8;
    constexpr int kPostsPerWriter = 250;
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            Storage& storage = *instances[static_cast<std::size_t>(w) % instances.size()];
            // A fixed seed repeats each writer's posts from run to run, but not how the threads
            // interleave. The final values of Sum and Last can therefore differ, and the expected
            // order is read back rather than written down.
            SeededRandom random(static_cast<std::uint64_t>(w) + 7);
            for (int i = 0; i < kPostsPerWriter; ++i) {
                const auto& player = players[static_cast<std::size_t>(random.range(0, static_cast<int>(players.size())))];
                const auto& statistic = kStatistics[static_cast<std::size_t>(random.range(0, 3))];
                try {
                    storage.updateStatistics(player.id, {{statistic.name, statistic.aggregation, interestingValue(random)}});
                } catch (const StorageError&) {
                    // Threads only count, and the assertion follows the joins. An exception of
                    // another type would leave the thread and end the process.
                    ++failures;
                }
            }
        });
    }
    // Readers meanwhile: places exist for every player with a value and pages are ordered.
    threads.emplace_back([&] {
        SeededRandom random(99);
        while (writing) {
            const auto& player = players[static_cast<std::size_t>(random.range(0, static_cast<int>(players.size())))];
            const auto page = instances.back()->around("Best", player.id, 3);
            // Places start at 0, so a player at place 2 can have at most two players ahead. A
            // missing page is accepted, because the player may not have a value yet.
            if (page && page->place < static_cast<std::int64_t>(page->ahead.size())) ++failures;
        }
    });
    // The writers are the first kWriters threads and the reader is the last. It loops until
    // writing is cleared, so joining it before that would never return.
    for (int w = 0; w < kWriters; ++w) threads[static_cast<std::size_t>(w)].join();
    writing = false;
    threads.back().join();
    EXPECT_EQ(failures, 0);

    // On PostgreSQL this is the second instance, which must also see what the first one wrote.
    Storage& storage = *instances.back();
    for (const auto& statistic : kStatistics) {
        // The plain sorted order is the reference.
        const auto sorted = storage.leaderboard(statistic.name, 0, 100'000);
        // More than 100 entries also keep the size calculation for the page starting at 101 from
        // wrapping below zero.
        ASSERT_GT(sorted.size(), 100u) << statistic.name;
        std::map<std::string, std::int64_t> placeOf;
        for (std::size_t i = 0; i < sorted.size(); ++i) placeOf[sorted[i].publicId] = static_cast<std::int64_t>(i);
        int wrong = 0;
        for (const auto& player : players) {
            const auto place = storage.position(statistic.name, player.id);
            const auto expected = placeOf.find(player.publicId);
            if (expected == placeOf.end()) {
                // A player who never got a post for this statistic is not in the sorted list and
                // must have no place at all.
                wrong += place.has_value();
                continue;
            }
            // An empty place differs from any number, so a missing place counts as wrong too.
            if (place != expected->second) ++wrong;
            const auto page = storage.around(statistic.name, player.id, 4);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->place, expected->second);
            EXPECT_EQ(page->own.publicId, player.publicId);
            // Neighbours run outward from the player: at place 10, ahead[0] is sorted[9] and
            // ahead[1] is sorted[8], while behind[0] is sorted[11].
            for (std::size_t k = 0; k < page->ahead.size(); ++k)
                EXPECT_EQ(page->ahead[k].publicId, sorted[static_cast<std::size_t>(expected->second) - 1 - k].publicId);
            for (std::size_t k = 0; k < page->behind.size(); ++k)
                EXPECT_EQ(page->behind[k].publicId, sorted[static_cast<std::size_t>(expected->second) + 1 + k].publicId);
            // Pages are cut at the ends of the board: place 2 has two ahead instead of four, and
            // the last place has none behind.
            EXPECT_EQ(page->ahead.size(), std::min<std::size_t>(4, static_cast<std::size_t>(expected->second)));
            EXPECT_EQ(page->behind.size(), std::min<std::size_t>(4, sorted.size() - 1 - static_cast<std::size_t>(expected->second)));
        }
        EXPECT_EQ(wrong, 0) << statistic.name << ": players at the wrong place";
        // The last start leaves three rows for a page of seven, so a short final page is covered
        // as well.
        for (const std::int64_t start : {std::int64_t{1}, std::int64_t{37}, std::int64_t{101},
                                         static_cast<std::int64_t>(sorted.size()) - 3}) {
            const auto page = storage.leaderboard(statistic.name, start, 7);
            const auto expectedSize = std::min<std::size_t>(7, sorted.size() - static_cast<std::size_t>(start));
            ASSERT_EQ(page.size(), expectedSize) << statistic.name << " from " << start;
            for (std::size_t k = 0; k < page.size(); ++k)
                EXPECT_EQ(page[k].publicId, sorted[static_cast<std::size_t>(start) + k].publicId) << statistic.name << " " << start;
        }
        EXPECT_TRUE(storage.leaderboard(statistic.name, static_cast<std::int64_t>(sorted.size()), 5).empty());
    }
    EXPECT_EQ(storage.audit().rankBlocksOff, 0);
}

TEST_P(Ranks, TheUpsertAppliesEachAggregationLikeTheRules) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    auto storage = open(database);
    const auto players = createPlayers(*storage, 1);
    struct Case {
        std::int32_t stored;
        std::int32_t posted;
    };
    // Covers both orders, equal values and sums beyond each end: kMax - 10 plus 100 would be 90
    // above the range, and kMin + 10 minus 100 would be 90 below it.
    const std::vector<Case> cases = {{5, 3},     {3, 5},         {-7, -7},       {kMax - 10, 100},
                                     {kMin + 10, -100}, {kMax, kMax}, {kMin, kMin}, {0, kMin},
                                     {-1, 1}};
    for (const auto& statistic : kStatistics) {
        for (const auto& c : cases) {
            // Last plants the stored value whatever the previous case left behind. The aggregation
            // comes with each update, so the same statistic can take another one in the next call.
            storage->updateStatistics(players[0].id, {{statistic.name, Aggregation::Last, c.stored}});
            const auto stored = storage->updateStatistics(players[0].id, {{statistic.name, statistic.aggregation, c.posted}});
            EXPECT_EQ(stored, std::vector<std::int32_t>{aggregate(statistic.aggregation, c.stored, c.posted)})
                << statistic.name << " " << c.stored << " then " << c.posted;
        }
    }
    // Several statistics in one post, the same one twice: applied in the order given.
    const auto stored = storage->updateStatistics(
        players[0].id, {{"Total", Aggregation::Sum, 5}, {"Best", Aggregation::Max, kMax}, {"Total", Aggregation::Sum, 2}});
    // The last case left Total at -1 + 1 = 0, so the posts give 5 and then 7, one result for each
    // entry. Another final case above would change this starting value.
    EXPECT_EQ(stored, (std::vector<std::int32_t>{aggregate(Aggregation::Sum, -1 + 1, 5), kMax, aggregate(Aggregation::Sum, 5, 2)}));
}

TEST_P(Ranks, ADatabaseFromBeforeRankCountsIsCountedOnceAtStart) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    std::vector<Player> players;
    {
        // The inner block closes this storage before the schema is changed, so the later open has
        // to work from what the database then holds.
        auto storage = open(database);
        players = createPlayers(*storage, 50);
        SeededRandom random(3);
        for (const auto& player : players) storage->updateStatistics(player.id, {{"Best", Aggregation::Max, interestingValue(random)}});
    }
    // What an older version left: values without counts or triggers.
    const std::string on = GetParam() == Engine::Postgres ? " ON statistic_values; " : "; ";
    // PostgreSQL wants the table named when a trigger is dropped and SQLite does not, so the
    // suffix carries the table name, where needed, and the semicolon.
    runSql(GetParam(), database,
           "DROP TRIGGER statistic_values_added" + on + "DROP TRIGGER statistic_values_changed" + on +
               "DROP TRIGGER statistic_values_removed" + on + "DROP TABLE rank_counts;");
    // Nothing is posted after this open, so correct counts can only come from the open itself.
    auto storage = open(database);
    EXPECT_EQ(storage->audit().rankBlocksOff, 0);
    const auto sorted = storage->leaderboard("Best", 0, 100);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // The result is used without a check for the end, which holds because the listed accounts
        // were all made by createPlayers above.
        const auto& player = *std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.publicId == sorted[i].publicId; });
        EXPECT_EQ(storage->position("Best", player.id), static_cast<std::int64_t>(i));
    }
}

TEST_P(Ranks, ABulkLoadCountsEveryEntryAndLeavesTheTriggersInPlace) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    auto storage = open(database);
    const auto early = createPlayers(*storage, 3);
    // One entry exists before the load, so the import has to count on top of it. It is also the
    // odd one in the 301 rows expected afterwards.
    storage->updateStatistics(early[0].id, {{"Best", Aggregation::Max, 500}});
    SeededRandom random(11);
    int made = 0;
    storage->importPlayers(
        [&] {
            std::vector<ImportedPlayer> batch;
            // Hands out 70, 70, 70, 70 and 20 players, and then an empty batch as the sign that
            // there are no more.
            for (int i = 0; i < 70 && made < 300; ++i, ++made)
                batch.push_back({"bulk-" + std::to_string(made), "bulk-hash-" + std::to_string(made), "Bulk\t" + std::to_string(made),
                                 interestingValue(random)});
            return batch;
        },
        "Best", UtcTime{});
    EXPECT_EQ(storage->audit().rankBlocksOff, 0);
    const auto sorted = storage->leaderboard("Best", 0, 1000);
    ASSERT_EQ(sorted.size(), 301u);
    // The tab inside the name must come back unchanged, and on one row only.
    EXPECT_EQ(std::count_if(sorted.begin(), sorted.end(), [](const LeaderboardRow& row) { return row.displayName == "Bulk\t7"; }), 1);
    const auto bulk = storage->findAccount("bulk-hash-42");
    ASSERT_TRUE(bulk);
    // Posts after the load go through the triggers again, and accounts take new ids.
    storage->updateStatistics(bulk->id, {{"Best", Aggregation::Max, kMax}});
    // This player had no value before, so the board grows from 301 to 302. The post for the bulk
    // player only replaces a value.
    storage->updateStatistics(early[1].id, {{"Best", Aggregation::Max, 0}});
    EXPECT_EQ(storage->audit().rankBlocksOff, 0);
    const auto later = storage->createAccount("hash-after-bulk", "public-after-bulk", UtcTime{}, "");
    EXPECT_TRUE(later.created);
    EXPECT_GT(later.account.id, bulk->id);
    const auto after = storage->leaderboard("Best", 0, 1000);
    ASSERT_EQ(after.size(), 302u);
    std::int64_t checked = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto& row = after[i];
        // Finds the internal id behind a row. Dropping the five characters of "bulk-" turns
        // bulk-42 into 42, and so into the hash bulk-hash-42 given at import.
        const auto id = row.publicId == "public-0" ? early[0].id
                        : row.publicId == "public-1" ? early[1].id
                                                     : storage->findAccount("bulk-hash-" + row.publicId.substr(5))->id;
        EXPECT_EQ(storage->position("Best", id), static_cast<std::int64_t>(i)) << row.publicId;
        ++checked;
    }
    EXPECT_EQ(checked, 302);
}

// A database whose triggers on values ran once a statement, as earlier versions made them:
// instances starting together leave row triggers in their place, and the counts stay exact.
TEST(RankTriggers, StatementTriggersOfAnEarlierVersionAreReplacedWhenInstancesStartTogether) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    TestDatabase database(Engine::Postgres);
    std::vector<Player> players;
    {
        auto storage = open(database);
        players = createPlayers(*storage, 120);
        SeededRandom random(5);
        for (const auto& player : players) storage->updateStatistics(player.id, {{"Best", Aggregation::Max, interestingValue(random)}});
    }
    runSql(Engine::Postgres, database,
           "CREATE FUNCTION earlier_rank_trigger() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$; "
           "CREATE OR REPLACE TRIGGER statistic_values_added AFTER INSERT ON statistic_values "
           "REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION earlier_rank_trigger(); "
           "CREATE OR REPLACE TRIGGER statistic_values_changed AFTER UPDATE ON statistic_values "
           "REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION earlier_rank_trigger(); "
           "CREATE OR REPLACE TRIGGER statistic_values_removed AFTER DELETE ON statistic_values "
           "REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION earlier_rank_trigger(); "
           "CREATE OR REPLACE TRIGGER statistic_values_unverified AFTER UPDATE ON statistic_values "
           "REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION earlier_rank_trigger();");

    std::vector<std::unique_ptr<Storage>> instances(4);
    std::vector<std::thread> starts;
    for (auto& instance : instances) starts.emplace_back([&] { instance = open(database); });
    for (auto& start : starts) start.join();
    runSql(Engine::Postgres, database,
           "DO $$ BEGIN IF (SELECT count(*) FILTER (WHERE tgtype & 1 = 1 AND tgname IN ('statistic_values_added', 'statistic_values_changed', 'statistic_values_removed')) "
           "|| '/' || "
           "count(*) FILTER (WHERE tgtype & 1 = 0) FROM pg_trigger "
           "WHERE tgrelid = 'statistic_values'::regclass AND NOT tgisinternal) <> '3/0' "
           "THEN RAISE EXCEPTION 'statement-level triggers are left on statistic_values'; END IF; END $$;");

    SeededRandom random(6);
    for (std::size_t i = 0; i < players.size(); ++i)
        instances[i % instances.size()]->updateStatistics(players[i].id, {{"Best", Aggregation::Last, interestingValue(random)}});
    Storage& storage = *instances.front();
    EXPECT_EQ(storage.audit().rankBlocksOff, 0);
    const auto sorted = storage.leaderboard("Best", 0, 1000);
    ASSERT_EQ(sorted.size(), players.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto& player = *std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.publicId == sorted[i].publicId; });
        EXPECT_EQ(storage.position("Best", player.id), static_cast<std::int64_t>(i));
    }
}

// The cached first places follow every change across the 100th place, and a change far below
// them leaves their version alone.
TEST_P(Ranks, TheCachedFirstPlacesFollowEveryMoveAcrossTheHundredthPlace) {
    SKIP_WITHOUT_ENGINE(GetParam());
    ServiceSettings settings = testSettings();
    settings.statistics = {{"Latest", Aggregation::Last}};
    TestService service(GetParam(), settings);
    Client& client = service.client();
    std::vector<std::string> tickets;
    for (int i = 0; i < 150; ++i) {
        tickets.push_back(client.newPlayer("edge-" + std::to_string(i)));
        ASSERT_EQ(client.post("/v1/players/me/statistics", {{"statistics", {{{"name", "Latest"}, {"value", 1000 - i}}}}}, tickets.back()).status, 200);
    }
    const auto top = [&] {
        const auto reply = client.get("/v1/leaderboards/Latest", tickets[0]);
        std::vector<int> values;
        for (const auto& entry : reply.body["entries"]) values.push_back(entry["value"]);
        return values;
    };
    const auto post = [&](int player, int value) {
        ASSERT_EQ(client.post("/v1/players/me/statistics", {{"statistics", {{{"name", "Latest"}, {"value", value}}}}}, tickets[static_cast<std::size_t>(player)]).status, 200);
    };
    ASSERT_EQ(top().back(), 901);
    // Far below: the first places and their version stay as they are.
    const auto version = service.host().storage().leaderboardVersion("Latest");
    post(140, 855);
    post(130, 700);
    EXPECT_EQ(service.host().storage().leaderboardVersion("Latest"), version);
    // From below into the first 100, then out again, at the 100th place itself.
    post(120, 901);
    EXPECT_EQ(top().back(), 901);
    EXPECT_EQ(top()[99], 901);
    post(120, 950);
    EXPECT_EQ(top().back(), 902);
    post(120, 1);
    EXPECT_EQ(top().back(), 901);
    // From the top down and back.
    post(0, 2);
    EXPECT_EQ(top().front(), 999);
    EXPECT_EQ(top().back(), 900);
    post(0, 1000);
    EXPECT_EQ(top().front(), 1000);
    EXPECT_EQ(top().back(), 901);
    // Within the first places.
    post(50, 951);
    const auto within = top();
    EXPECT_EQ(std::count(within.begin(), within.end(), 951), 2);
    const auto expected = [&] {
        auto all = service.host().storage().leaderboard("Latest", 0, 100);
        std::vector<int> values;
        for (const auto& row : all) values.push_back(row.value);
        return values;
    }();
    EXPECT_EQ(top(), expected);
}

// Runs each test of the fixture once per engine; without this line the parameterized tests would
// have no instances to run.
INSTANTIATE_TEST_SUITE_P(Engines, Ranks, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
