// Verified games through real HTTP on every storage engine: issuing, results replayed on the
// rules engine (forged ones refused with their codes, changing nothing), idempotent repeats,
// verified leaderboard entries, require_verified, replays; and ten thousand simulated games
// checked by the server's own check.
#include <memory>
#include <string>
#include <vector>

#include "board/rules/engine.h"
#include "board/rules/transcript.h"
#include "server/service/verified_games.h"
#include "server_test_support.h"
#include "tools/sim/simulation.h"

namespace bp::server::test {
namespace {

using nlohmann::json;

// Plays games in the test process with the rules engine and sends them to a running service, then
// compares status, error code and leaderboard. The usual path is issue() for a game id and seed,
// play() for that seed's score and transcript, postResult() to hand them in and board() to see the
// effect. This works because both sides derive the game from the same seed and start, so a changed
// transcript no longer fits. Forged results run as a table with a fresh service for each case. The
// last test calls refusalOf() directly, without HTTP or storage.
constexpr const char* kBoard = "/v1/leaderboards/Mobile_Ranking";
constexpr const char* kStats = "/v1/players/me/statistics";

struct Played {
    int score = 0;
    std::string transcript;
    std::chrono::milliseconds shortest{0};  // the shortest time the board takes to play it
};

// A whole game on `seed` as a player of the given policy plays it.
Played play(std::uint64_t seed, bool largerStart, sim::Policy policy = sim::Policy::Greedy) {
    sim::FlickPolicy player(policy, seed);
    rules::Engine engine(seed);
    engine.apply(rules::Event::start(largerStart));
    sim::playToTheEnd(engine, player, 100000);
    return {engine.game().score(), engine.transcript(),
            std::chrono::milliseconds(static_cast<std::int64_t>(engine.shortestSeconds() * 1000) + 1)};
}

struct Issued {
    std::string id;
    std::uint64_t seed = 0;
};

ServiceSettings withRequireVerified(bool required) {
    ServiceSettings settings = testSettings();
    settings.statistics[0].requireVerified = required;
    return settings;
}

// Games that expire after an hour, well within the sessions' day.
constexpr std::chrono::hours kShortGameLifetime{1};
ServiceSettings withShortGameLifetime() {
    ServiceSettings settings = testSettings();
    settings.gameLifetime = kShortGameLifetime;
    return settings;
}

class VerifiedGames : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_ENGINE(GetParam());
        start(testSettings());
    }
    // Seeds 1000, 1001, ...: the same games on every run.
    void start(ServiceSettings settings) {
        service_.reset();
        service_ = std::make_unique<TestService>(GetParam(), std::move(settings), [this](ServiceHostConfig& config) {
            config.gameSeeds = [this] { return nextSeed_++; };
        });
        nextSeed_ = 1000;
        alice_ = client().newPlayer("alice");
        bob_ = client().newPlayer("bob");
    }

    Client& client() { return service_->client(); }

    Issued issue(const std::string& ticket, bool largerStart = false) {
        const auto reply = client().post("/v1/games", {{"statistic", "Mobile_Ranking"}, {"larger_start", largerStart}}, ticket);
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return {reply.body.value("game_id", ""), std::stoull(reply.body.value("seed", "0"))};
    }
    Reply postResult(const std::string& ticket, const std::string& gameId, const json& body,
                     const std::string& key = "") {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        return client().send("POST", "/v1/games/" + gameId + "/result", body.dump(), ticket, headers);
    }
    // The game played in the time the board takes at least, then its result.
    Reply postResult(const std::string& ticket, const Issued& game, const Played& played, const std::string& key = "") {
        service_->clock().advance(played.shortest);
        return postResult(ticket, game.id, {{"transcript", played.transcript}, {"score", played.score}}, key);
    }
    json board() { return client().get(std::string(kBoard) + "?max=100", alice_).body["entries"]; }

    // Checks the code as well as the status, since different refusals share a status: 422 stands
    // for score_mismatch, transcript_invalid and idempotency_key_reused.
    void expectError(const Reply& reply, int status, const std::string& code) {
        EXPECT_EQ(reply.status, status) << reply.raw;
        EXPECT_EQ(reply.body["error"]["code"], code) << reply.raw;
    }

    std::unique_ptr<TestService> service_;
    std::uint64_t nextSeed_ = 1000;
    std::string alice_, bob_;
};

TEST_P(VerifiedGames, APlayedGameCountsWithItsReplayedScoreAndShowsVerified) {
    const Issued game = issue(alice_);
    ASSERT_EQ(game.id.size(), 32u);
    // Shows that the seeds set by the fixture are the ones handed out; the tests that replay games
    // rest on this.
    EXPECT_EQ(game.seed, 1000u);
    const Played played = play(game.seed, false);
    const auto reply = postResult(alice_, game, played);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    // Compares the whole body, so an extra or missing field fails too.
    EXPECT_EQ(reply.body, json({{"score", played.score},
                                {"verified", true},
                                {"statistics", {{{"name", "Mobile_Ranking"}, {"value", played.score}}}}}));
    const json entries = board();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["value"], played.score);
    EXPECT_EQ(entries[0]["verified"], true);
    EXPECT_EQ(entries[0]["game_id"], game.id);
    // The page around the player is another request than the top page and must name the same game.
    const auto around = client().get(std::string(kBoard) + "/around-me", alice_).body["entries"];
    EXPECT_EQ(around[0]["game_id"], game.id);
}

TEST_P(VerifiedGames, TheBestReplayedScoreStaysAndTiesGoToWhoReachedItFirst) {
    const Issued good = issue(alice_);
    const Played best = play(good.seed, false);
    ASSERT_EQ(postResult(alice_, good, best).status, 200);
    // A weaker game of the same player: the stored best and its game stay.
    const Issued weak = issue(alice_);
    const Played weaker = play(weak.seed, false, sim::Policy::Random);
    // A precondition: if the random game on seed 1001 were not weaker, the checks below would say
    // nothing about keeping the best.
    ASSERT_LT(weaker.score, best.score);
    const auto reply = postResult(alice_, weak, weaker);
    // The reply gives the stored best, not the score just handed in.
    EXPECT_EQ(reply.body["statistics"][0]["value"], best.score);
    EXPECT_EQ(board()[0]["game_id"], good.id);
    // Bob reaches the same score later (a plain post) and ranks second.
    ASSERT_EQ(client().post(kStats, {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", best.score}}}}}, bob_).status, 200);
    const json entries = board();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["game_id"], good.id);
    EXPECT_EQ(entries[1]["verified"], false);
    // A plain entry leaves the field out altogether; it is not sent as null.
    EXPECT_FALSE(entries[1].contains("game_id"));
    // A plain post above the verified value replaces it: the entry is no longer verified.
    ASSERT_EQ(client().post(kStats, {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", best.score + 1}}}}}, alice_).status, 200);
    EXPECT_EQ(board()[0]["verified"], false);
}

TEST_P(VerifiedGames, AGameThatEqualsAPlainBestSealsItOnAPageAlreadyRead) {
    const Issued game = issue(alice_);
    const Played played = play(game.seed, false);
    ASSERT_EQ(client().post(kStats, {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", played.score}}}}}, alice_).status,
              200);
    // This read matters beyond its check: the page has now been served once, and the result below
    // must show on it although the value stays the same.
    ASSERT_EQ(board()[0]["verified"], false);
    ASSERT_EQ(postResult(alice_, game, played).status, 200);
    const json entries = board();
    // Only the seal and the game id change here, because the replayed score equals the plain one.
    EXPECT_EQ(entries[0]["verified"], true);
    EXPECT_EQ(entries[0]["game_id"], game.id);
    EXPECT_EQ(entries[0]["value"], played.score);
}

// How a forged result is made from a played game and its issue: what is posted, by whom, when.
struct Forgery {
    std::string transcript;
    int score = 0;
    // Sends the result with Bob's ticket although the game was issued to Alice.
    bool byBob = false;
    bool afterExpiry = false;
};

struct ForgedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need comes in as arguments.
    Forgery (*forge)(const Played& played, std::uint64_t seed);
    int status;
    const char* code;
};

// Replaces the first `from` after the two characters "1:", so that "1:bRRL" with 'R' to 'L'
// becomes "1:bLRL". The text must contain `from`.
std::string withFirst(std::string text, char from, char to) {
    text[text.find(from, 2)] = to;
    return text;
}

// Swaps the first 'g' with the event before it: "RLgR" becomes "RgLR". The text must contain a
// 'g', which the test asserts before it forges anything.
std::string withGrowthEarlier(std::string text) {
    const std::size_t growth = text.find('g');
    std::swap(text[growth], text[growth - 1]);
    return text;
}

// Turns the first "RL" into "LR", as in "1:bRLR" to "1:bLRR". The length and the number of each
// letter stay the same, so only the order is wrong.
std::string withFirstPairSwapped(std::string text) {
    const std::size_t at = text.find("RL");
    std::swap(text[at], text[at + 1]);
    return text;
}

// Each row starts from an honest game and spoils one thing, so the expected code points at that
// cause. Fields left out of a Forgery stay false; the two flags at its end are byBob and
// afterExpiry. The last row is three characters over the limit: "1:b" and then kMaxTranscriptChars
// flicks.
const ForgedCase kForgeries[] = {
    {"ScorePlusTen", [](const Played& p, std::uint64_t) { return Forgery{p.transcript, p.score + 10}; }, 422,
     "score_mismatch"},
    {"OneFlickFlipped", [](const Played& p, std::uint64_t) { return Forgery{withFirst(p.transcript, 'R', 'L'), p.score}; },
     422, "transcript_invalid"},
    {"OneFlickAddedAfterTheEnd", [](const Played& p, std::uint64_t) { return Forgery{p.transcript + "R", p.score}; }, 422,
     "transcript_invalid"},
    {"EventsReordered", [](const Played& p, std::uint64_t) { return Forgery{withFirstPairSwapped(p.transcript), p.score}; },
     422, "transcript_invalid"},
    {"GrowthClaimedTooEarly", [](const Played& p, std::uint64_t) { return Forgery{withGrowthEarlier(p.transcript), p.score}; },
     422, "transcript_invalid"},
    {"AnotherPlayersGame", [](const Played& p, std::uint64_t) { return Forgery{p.transcript, p.score, true}; }, 404,
     "game_not_found"},
    {"AnExpiredGame", [](const Played& p, std::uint64_t) { return Forgery{p.transcript, p.score, false, true}; }, 410,
     "game_expired"},
    {"ATranscriptOfAnotherSeed",
     [](const Played&, std::uint64_t seed) {
         // A complete and honest game, with its matching score, but on a seed 77 further on. Only
         // the seed is wrong.
         const Played other = play(seed + 77, false);
         return Forgery{other.transcript, other.score};
     },
     422, "transcript_invalid"},
    {"AnotherRulesVersion", [](const Played& p, std::uint64_t) { return Forgery{"2" + p.transcript.substr(1), p.score}; },
     422, "transcript_invalid"},
    {"LongerThanSixteenThousandCharacters",
     [](const Played& p, std::uint64_t) { return Forgery{"1:b" + std::string(rules::kMaxTranscriptChars, 'R'), p.score}; },
     413, "payload_too_large"},
};

class ForgedResultTable : public ::testing::TestWithParam<std::tuple<Engine, ForgedCase>> {};

TEST_P(ForgedResultTable, IsRefusedWithItsCodeAndChangesNothing) {
    const auto& [engine, forgedCase] = GetParam();
    SKIP_WITHOUT_ENGINE(engine);
    std::uint64_t nextSeed = 1000;
    TestService service(engine, withShortGameLifetime(),
                        [&](ServiceHostConfig& config) { config.gameSeeds = [&] { return nextSeed++; }; });
    Client& client = service.client();
    const std::string alice = client.newPlayer("alice");
    const std::string bob = client.newPlayer("bob");
    const auto issued = client.post("/v1/games", {{"statistic", "Mobile_Ranking"}, {"larger_start", false}}, alice);
    ASSERT_EQ(issued.status, 201);
    const std::string gameId = issued.body["game_id"];
    const std::uint64_t seed = std::stoull(issued.body["seed"].get<std::string>());
    const Played played = play(seed, false);
    ASSERT_NE(played.transcript.find('g'), std::string::npos);

    const Forgery forgery = forgedCase.forge(played, seed);
    if (forgery.afterExpiry) service.clock().advance(kShortGameLifetime + std::chrono::seconds(1));
    const auto board = client.get(std::string(kBoard), alice).body;
    const auto reply = client.send("POST", "/v1/games/" + gameId + "/result",
                                   json({{"transcript", forgery.transcript}, {"score", forgery.score}}).dump(),
                                   forgery.byBob ? bob : alice);
    EXPECT_EQ(reply.status, forgedCase.status) << reply.raw;
    EXPECT_EQ(reply.body["error"]["code"], forgedCase.code) << reply.raw;
    EXPECT_EQ(client.get(std::string(kBoard), alice).body, board) << "nothing was stored";
    EXPECT_EQ(client.get("/v1/games/" + gameId + "/replay", alice).status, 404) << "the game is still open";
    // The game is still the player's to finish, unless it expired.
    service.clock().advance(played.shortest);
    const auto honest = client.post("/v1/games/" + gameId + "/result",
                                    {{"transcript", played.transcript}, {"score", played.score}}, alice);
    EXPECT_EQ(honest.status, forgery.afterExpiry ? 410 : 200) << honest.raw;
}

// Two engines times ten forgeries give twenty tests, with names such as Sqlite_ScorePlusTen. gtest
// needs these names to be unique and without spaces, which the rows' names respect.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForgedResultTable,
    ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres), ::testing::ValuesIn(kForgeries)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Engine::Sqlite ? "Sqlite" : "Postgres") + "_" +
               std::get<1>(info.param).name;
    });

TEST_P(VerifiedGames, AReusedGameIsRefusedAndChangesNothing) {
    const Issued game = issue(alice_);
    const Played played = play(game.seed, false);
    ASSERT_EQ(postResult(alice_, game, played).status, 200);
    const json before = board();
    // Without a key the same post is not a repeat but a second result, even though its content is
    // identical.
    expectError(postResult(alice_, game, played), 409, "game_finished");
    // A different key makes it a new request, so it meets the finished game as well.
    expectError(postResult(alice_, game.id, {{"transcript", played.transcript}, {"score", played.score}}, "other-key"), 409,
                "game_finished");
    EXPECT_EQ(board(), before);
}

TEST_P(VerifiedGames, AResultIsIdempotentUnderItsKey) {
    const Issued game = issue(alice_);
    const Played played = play(game.seed, false);
    const auto first = postResult(alice_, game, played, "result-1");
    ASSERT_EQ(first.status, 200) << first.raw;
    // Without the key this would be 409, as the game is finished. The key makes the service give
    // its first answer again.
    const auto again = postResult(alice_, game, played, "result-1");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // The same key with another body is refused, rather than answered with the earlier result.
    expectError(postResult(alice_, game.id, {{"transcript", played.transcript}, {"score", played.score + 1}}, "result-1"), 422,
                "idempotency_key_reused");
    // A key of a currency change is another request.
    httplib::Headers key{{"Idempotency-Key", "shared"}};
    ASSERT_EQ(client().send("POST", "/v1/players/me/currency/GG/add", R"({"amount": 5})", alice_, key).status, 200);
    const Issued next = issue(alice_);
    // Keys are shared between kinds of request: one used for a currency change cannot serve for a
    // game result, although the game is open and the transcript is honest.
    expectError(postResult(alice_, next, play(next.seed, false), "shared"), 422, "idempotency_key_reused");
}

TEST_P(VerifiedGames, MalformedRequestsAreInvalid) {
    const Issued game = issue(alice_);
    // Leaves out larger_start, which has no default: the client has to say which start it will
    // play.
    expectError(client().post("/v1/games", {{"statistic", "Mobile_Ranking"}}, alice_), 400, "invalid_request");
    expectError(client().post("/v1/games", {{"statistic", 5}, {"larger_start", false}}, alice_), 400, "invalid_request");
    expectError(client().post("/v1/games", {{"statistic", "Nope"}, {"larger_start", false}}, alice_), 404,
                "statistic_not_found");
    expectError(postResult(alice_, game.id, {{"transcript", "1:bR"}}), 400, "invalid_request");
    // The score must be an integer in the JSON itself; 5.0 is sent with its decimal point and
    // refused.
    expectError(postResult(alice_, game.id, {{"transcript", "1:bR"}, {"score", 5.0}}), 400, "invalid_request");
    // Has the form of a real id, 32 hex digits, so the answer is about the game and not about the
    // format.
    expectError(postResult(alice_, "0123456789abcdef0123456789abcdef", {{"transcript", "1:bR"}, {"score", 5}}), 404,
                "game_not_found");
    expectError(client().post("/v1/games", {{"statistic", "Mobile_Ranking"}, {"larger_start", false}}), 401, "unauthorized");
    // A game still open has no replay to show, and the answer is the same as for an unknown one.
    expectError(client().get("/v1/games/" + game.id + "/replay", bob_), 404, "game_not_found");
}

TEST_P(VerifiedGames, TheLargerStartIsPartOfTheGame) {
    const Issued game = issue(alice_, true);
    const Played small = play(game.seed, false);
    // Same seed, other start: the transcript is an honest game, but not the one issued. The line
    // after shows that this refusal left the game open.
    expectError(postResult(alice_, game, small), 422, "transcript_invalid");
    ASSERT_EQ(postResult(alice_, game, play(game.seed, true)).status, 200);
}

TEST_P(VerifiedGames, RequireVerifiedRefusesPlainPostsWhileVerifiedResultsCount) {
    start(withRequireVerified(true));
    const auto plain = client().post(kStats, {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", 10}}}}}, alice_);
    expectError(plain, 403, "verification_required");
    // The refused post must leave no entry behind, so the entry checked below can only come from
    // the game.
    EXPECT_TRUE(board().empty());
    const Issued game = issue(alice_);
    const Played played = play(game.seed, false);
    ASSERT_EQ(postResult(alice_, game, played).status, 200);
    EXPECT_EQ(board()[0]["value"], played.score);
    EXPECT_EQ(board()[0]["verified"], true);
}

TEST_P(VerifiedGames, AFinishedGameCanBeWatchedByAnyPlayer) {
    ASSERT_EQ(client().put("/v1/players/me/display-name", {{"display_name", "Alice"}}, alice_).status, 200);
    const Issued game = issue(alice_, true);
    const Played played = play(game.seed, true);
    ASSERT_EQ(postResult(alice_, game, played).status, 200);
    const auto replay = client().get("/v1/games/" + game.id + "/replay", bob_);
    ASSERT_EQ(replay.status, 200) << replay.raw;
    EXPECT_EQ(replay.body["game_id"], game.id);
    // The seed is a string here too, as it is when the game is issued.
    EXPECT_EQ(replay.body["seed"], std::to_string(game.seed));
    EXPECT_EQ(replay.body["rules_version"], rules::kRulesVersion);
    EXPECT_EQ(replay.body["larger_start"], true);
    EXPECT_EQ(replay.body["transcript"], played.transcript);
    EXPECT_EQ(replay.body["score"], played.score);
    EXPECT_EQ(replay.body["display_name"], "Alice");
    // The replay and the leaderboard must name the player by the same public id.
    EXPECT_EQ(replay.body["player_id"], board()[0]["player_id"]);
}

TEST_P(VerifiedGames, ExpiredGamesNoLeaderboardShowsAreRemovedInTime) {
    start(withShortGameLifetime());
    const Issued shown = issue(alice_);
    ASSERT_EQ(postResult(alice_, shown, play(shown.seed, false)).status, 200);
    // Issued and never finished, so no leaderboard entry can hold it.
    const Issued open = issue(alice_);
    const Issued weaker = issue(alice_);
    const Played weakGame = play(weaker.seed, false, sim::Policy::Random);
    ASSERT_EQ(postResult(alice_, weaker, weakGame).status, 200);
    // The replay is there before the time runs out, so the 404 further down is due to the removal.
    ASSERT_EQ(client().get("/v1/games/" + weaker.id + "/replay", bob_).status, 200);
    service_->clock().advance(kShortGameLifetime + std::chrono::minutes(1));
    issue(bob_);  // issuing removes a few games past their lifetime
    EXPECT_EQ(client().get("/v1/games/" + shown.id + "/replay", bob_).status, 200) << "the leaderboard's game stays";
    EXPECT_EQ(client().get("/v1/games/" + weaker.id + "/replay", bob_).status, 404);
    // 404 and not 410: the game has been removed. In the forgery table no game is issued after the
    // expiry, so the record is still there and the answer is game_expired.
    expectError(postResult(alice_, open, play(open.seed, false)), 404, "game_not_found");
}

TEST_P(VerifiedGames, AResultSoonerThanTheBoardCanPlayItIsRefusedAndTheGameStaysOpen) {
    const Issued game = issue(alice_);
    const Played played = play(game.seed, false);
    ASSERT_GT(played.shortest, std::chrono::seconds(20));
    const auto body = json({{"transcript", played.transcript}, {"score", played.score}});
    const auto tooSoon = postResult(alice_, game.id, body);
    expectError(tooSoon, 422, "played_too_fast");
    EXPECT_EQ(tooSoon.body["error"]["details"][1], "shortest playing time: " + std::to_string(played.shortest.count()) + " ms");
    service_->clock().advance(played.shortest - std::chrono::seconds(1));
    expectError(postResult(alice_, game.id, body), 422, "played_too_fast");
    EXPECT_TRUE(board().empty());
    service_->clock().advance(std::chrono::seconds(1));
    const auto inTime = postResult(alice_, game.id, body);
    ASSERT_EQ(inTime.status, 200) << inTime.raw;
    EXPECT_EQ(board()[0]["game_id"], game.id);
}

TEST_P(VerifiedGames, AGameTakesAFewRefusedResultsThenIsFinishedWithoutAScore) {
    const Issued game = issue(alice_);
    const Played played = play(game.seed, false);
    service_->clock().advance(played.shortest);
    const auto forged = json({{"transcript", played.transcript}, {"score", played.score + 10}});
    for (int refusal = 0; refusal < ServiceSettings{}.verifiedGames.refusedResultsPerGame; ++refusal)
        expectError(postResult(alice_, game.id, forged), 422, "score_mismatch");
    expectError(postResult(alice_, game, played), 409, "game_finished");
    EXPECT_TRUE(board().empty());
    EXPECT_EQ(client().get("/v1/games/" + game.id + "/replay", bob_).status, 404) << "a game without a score has no replay";
    // Another game of the same player is not touched.
    const Issued next = issue(alice_);
    ASSERT_EQ(postResult(alice_, next, play(next.seed, false)).status, 200);
}

TEST_P(VerifiedGames, IssuingPastTheOpenGamesBoundExpiresTheOldestOpenGame) {
    const int bound = ServiceSettings{}.verifiedGames.openGamesPerPlayer;
    std::vector<Issued> games;
    const Issued finished = issue(alice_);
    ASSERT_EQ(postResult(alice_, finished, play(finished.seed, false)).status, 200);
    const Issued bobs = issue(bob_);
    for (int i = 0; i < bound; ++i) {
        service_->clock().advance(std::chrono::milliseconds(5));
        games.push_back(issue(alice_));
    }
    service_->clock().advance(std::chrono::milliseconds(5));
    games.push_back(issue(alice_));  // one past the bound: the oldest open one expires
    const Played oldest = play(games[0].seed, false);
    expectError(postResult(alice_, games[0], oldest), 410, "game_expired");
    for (std::size_t i = 1; i < games.size(); ++i)
        EXPECT_EQ(postResult(alice_, games[i], play(games[i].seed, false)).status, 200) << "game " << i;
    EXPECT_EQ(postResult(bob_, bobs, play(bobs.seed, false)).status, 200) << "another player's games are not counted";
    EXPECT_EQ(client().get("/v1/games/" + finished.id + "/replay", bob_).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, VerifiedGames, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// A database of the version before games counted their refusals and could be superseded.
class OlderGamesTable : public ::testing::TestWithParam<Engine> {};

TEST_P(OlderGamesTable, GainsTheAddedColumnsAtStartAndKeepsItsGames) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    auto clock = std::make_shared<ManualClock>(UtcTime(std::chrono::hours(24 * 365 * 50)));
    std::uint64_t nextSeed = 1000;
    const ConfigAdjustment seeds = [&](ServiceHostConfig& config) { config.gameSeeds = [&] { return nextSeed++; }; };
    auto issue = [](Client& client, const std::string& ticket) {
        const auto reply = client.post("/v1/games", {{"statistic", "Mobile_Ranking"}, {"larger_start", false}}, ticket);
        return Issued{reply.body.value("game_id", ""), std::stoull(reply.body.value("seed", "0"))};
    };
    auto post = [&](Client& client, const std::string& ticket, const Issued& game, const Played& played) {
        clock->advance(played.shortest);
        return client.post("/v1/games/" + game.id + "/result", {{"transcript", played.transcript}, {"score", played.score}},
                           ticket);
    };
    Issued finished, open;
    {
        const auto host = startTestHost(database.url(), {}, clock, seeds);
        Client client(host->port());
        const std::string alice = client.newPlayer("alice");
        finished = issue(client, alice);
        ASSERT_EQ(post(client, alice, finished, play(finished.seed, false)).status, 200);
        open = issue(client, alice);
    }
    runSql(GetParam(), database,
           "DROP INDEX games_open_by_player; ALTER TABLE games DROP COLUMN refused_results; "
           "ALTER TABLE games DROP COLUMN superseded;");

    const auto host = startTestHost(database.url(), {}, clock, seeds);
    ASSERT_TRUE(host);
    Client client(host->port());
    const std::string alice = client.newPlayer("alice");
    EXPECT_EQ(client.get("/v1/games/" + finished.id + "/replay", alice).status, 200);
    EXPECT_EQ(post(client, alice, open, play(open.seed, false)).status, 200) << "the open game takes its result";
    const Issued next = issue(client, alice);
    const Played played = play(next.seed, false);
    for (int refusal = 0; refusal < ServiceSettings{}.verifiedGames.refusedResultsPerGame; ++refusal)
        EXPECT_EQ(post(client, alice, next, {played.score + 1, played.transcript, {}}).status, 422);
    EXPECT_EQ(post(client, alice, next, played).status, 409);
}

INSTANTIATE_TEST_SUITE_P(Engines, OlderGamesTable, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// The server's check on 10,000 simulated games of both policies and both starts: each replays
// to its own score, and the same game with one point more is refused.
TEST(ServerCheck, TenThousandSimulatedGamesAllReplayToTheirScores) {
    int checked = 0;
    for (std::uint64_t seed = 1; seed <= 2500; ++seed) {
        for (const bool larger : {false, true}) {
            for (const sim::Policy policy : {sim::Policy::Random, sim::Policy::Greedy}) {
                // Seeds are multiples of 7919, from 7919 to 2500 * 7919 = 19797500, so they are
                // not neighbours.
                const Played played = play(seed * 7919, larger, policy);
                GameRecord game;
                game.seed = seed * 7919;
                game.rulesVersion = rules::kRulesVersion;
                game.largerStart = larger;
                const auto refusal = refusalOf(game, {played.transcript, played.score});
                // No refusal means the game is accepted. A failure stops at the first bad game and
                // names its seed, which is enough to play it again.
                ASSERT_FALSE(refusal.has_value()) << "seed " << game.seed << ": " << refusal->code;
                // One point more must be refused for the score itself, since the transcript is
                // still the honest one.
                ASSERT_EQ(refusalOf(game, {played.transcript, played.score + 1})->code, "score_mismatch");
                ++checked;
            }
        }
    }
    // 2500 seeds with two starts and two policies make 10000; the count shows that the loops
    // really ran.
    EXPECT_EQ(checked, 10000);
}

}  // namespace
}  // namespace bp::server::test
