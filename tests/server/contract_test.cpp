// The HTTP contract through real HTTP, on every storage engine: each route, status and error code.
#include <string>
#include <vector>

#include "server/http/api.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

using nlohmann::json;

// Each Contract test gets a fresh service with default settings from SetUp and talks to it through
// client(), with postScore and expectError covering the common request and the common error shape.
// Aggregations and RateLimit build their own services inside the test because they need other
// settings. Cases that depend on time advance the service's clock instead of sleeping. Tests run
// in order within themselves, since later requests often rely on balances, scores or tickets left
// by earlier ones.
constexpr const char* kBoard = "/v1/leaderboards/Mobile_Ranking";
constexpr const char* kStats = "/v1/players/me/statistics";
constexpr const char* kAdd = "/v1/players/me/currency/GG/add";
constexpr const char* kSubtract = "/v1/players/me/currency/GG/subtract";

class Contract : public ::testing::TestWithParam<Engine> {
protected:
    // A skip raised in SetUp keeps the test body from running, so tests may use service_ without
    // checking it for null.
    void SetUp() override {
        SKIP_WITHOUT_ENGINE(GetParam());
        service_ = std::make_unique<TestService>(GetParam());
    }

    Client& client() { return service_->client(); }

    // Takes json so that callers can pass numbers wider than int. The status is not checked here;
    // callers do that where it matters.
    Reply postScore(const std::string& ticket, const json& value) {
        // The extra brace pair makes statistics an array holding one object. Without it the list
        // would turn into a plain object.
        return client().post(kStats, {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", value}}}}}, ticket);
    }

    void expectError(const Reply& reply, int status, const std::string& code) {
        EXPECT_EQ(reply.status, status) << reply.raw;
        // Stops before the lookups below, because indexing a body that is not an object by key
        // throws. It returns only from this helper, so the calling test goes on.
        ASSERT_TRUE(reply.body.is_object()) << reply.raw;
        EXPECT_EQ(reply.body["error"]["code"], code) << reply.raw;
        EXPECT_TRUE(reply.body["error"]["message"].is_string());
        EXPECT_TRUE(reply.body["error"]["details"].is_array());
        EXPECT_EQ(reply.contentType, "application/json");
    }

    std::unique_ptr<TestService> service_;
};

TEST_P(Contract, HealthzAnswersOk) {
    const auto reply = client().get("/healthz");
    EXPECT_EQ(reply.status, 200);
    // Compares the whole body, so an extra field fails as well as a wrong one.
    EXPECT_EQ(reply.body, json({{"status", "ok"}}));
    EXPECT_EQ(reply.contentType, "application/json");
}

TEST_P(Contract, LoginCreatesOnceThenFindsTheSameAccount) {
    const auto first = client().post("/v1/auth/custom-id", {{"custom_id", "abcdefghij0123456789abcdefghij01"}, {"create_account", true}});
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_TRUE(first.body["newly_created"].get<bool>());
    const auto again = client().post("/v1/auth/custom-id", {{"custom_id", "abcdefghij0123456789abcdefghij01"}, {"create_account", true}});
    EXPECT_FALSE(again.body["newly_created"].get<bool>());
    EXPECT_EQ(again.body["player_id"], first.body["player_id"]);
    // With the account in place, create_account false logs in just as true does.
    const auto plain = client().post("/v1/auth/custom-id", {{"custom_id", "abcdefghij0123456789abcdefghij01"}, {"create_account", false}});
    EXPECT_EQ(plain.status, 200);
    EXPECT_FALSE(plain.body["newly_created"].get<bool>());
    // Each login issues its own ticket, even for the same player.
    EXPECT_NE(plain.body["session_ticket"], first.body["session_ticket"]);
}

TEST_P(Contract, LoginWithUnknownIdAndNoCreateIsAccountNotFound) {
    expectError(client().post("/v1/auth/custom-id", {{"custom_id", "nobody"}, {"create_account", false}}), 404,
                "account_not_found");
}

TEST_P(Contract, LoginRefusesMalformedRequests) {
    // The 129-character id is one over the longest accepted. The string "true" and the number 1
    // show that create_account is not converted from other types, and the last two bodies are JSON
    // cut short and no body at all.
    const std::vector<std::string> bodies = {
        R"({"custom_id": "", "create_account": true})",
        R"({"custom_id": ")" + std::string(129, 'a') + R"(", "create_account": true})",
        R"({"custom_id": "has space", "create_account": true})",
        R"({"custom_id": "ümlaut", "create_account": true})",
        R"({"custom_id": "a/b", "create_account": true})",
        R"({"custom_id": 12345, "create_account": true})",
        R"({"custom_id": "abc"})",
        R"({"custom_id": "abc", "create_account": "true"})",
        R"({"custom_id": "abc", "create_account": 1})",
        R"({"create_account": true})",
        R"(["abc", true])",
        R"({"custom_id": "abc", "create_account": true)",
        "",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        // Sends raw text, since a json value could not hold the broken bodies.
        expectError(client().send("POST", "/v1/auth/custom-id", body), 400, "invalid_request");
    }
}

TEST_P(Contract, LoginAcceptsTheLongestCustomId) {
    const auto reply = client().post("/v1/auth/custom-id", {{"custom_id", std::string(128, 'Z')}, {"create_account", true}});
    EXPECT_EQ(reply.status, 200) << reply.raw;
}

TEST_P(Contract, EveryPlayerRouteNeedsAValidTicket) {
    const std::string valid = client().newPlayer("ticket-owner");
    std::string tampered = valid;
    // Swaps one character and keeps the length. The condition guarantees a real change even when
    // that character was already A.
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"PUT", "/v1/players/me/display-name"}, {"PUT", "/v1/players/me/language"},
        {"POST", kStats},                       {"GET", kBoard},
        {"GET", std::string(kBoard) + "/around-me"}, {"GET", "/v1/players/me/inventory"},
        {"POST", kAdd},                         {"POST", kSubtract},
        {"POST", "/v1/auth/logout"}};
    // In order: no header, a scheme without a ticket, a made-up ticket, a valid ticket under the
    // wrong scheme, one altered character, and a filler of the right length.
    const std::vector<httplib::Headers> credentials = {
        {},
        {{"Authorization", "Bearer"}},
        {{"Authorization", "Bearer not-a-ticket"}},
        {{"Authorization", "Basic " + valid}},
        {{"Authorization", "Bearer " + tampered}},
        {{"Authorization", "Bearer " + std::string(valid.size(), 'A')}},
    };
    for (const auto& [method, path] : routes) {
        for (const auto& headers : credentials) {
            SCOPED_TRACE(method + " " + path);
            // Nine routes with six credentials make 54 requests. The body {} would earn a 400 from
            // the statistics route if the ticket were good, so a 401 there shows that the ticket
            // is checked first.
            expectError(client().send(method, path, "{}", "", headers), 401, "unauthorized");
        }
    }
}

TEST_P(Contract, DisplayNamesAreStoredExactlyAsSent) {
    // Padding is kept, not trimmed. Twenty-five characters is the longest name accepted, and an
    // invisible character is allowed when visible text follows it.
    const std::vector<std::string> names = {"Bob\u3000\u3000", "  padded  ", "ねこ🐱\u3000\u3000", std::string(25, 'x'),
                                            "\u200Bzero-width"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Hashing turns the name into digits, because custom ids refuse the spaces and non-ASCII
        // letters these names contain.
        const std::string ticket = client().newPlayer("name-" + std::to_string(std::hash<std::string>{}(name)));
        const auto reply = client().put("/v1/players/me/display-name", {{"display_name", name}}, ticket);
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body["display_name"], name);
        // The player needs a score to appear on the board, where the stored name is read back.
        ASSERT_EQ(postScore(ticket, 5).status, 200);
        const auto around = client().get(std::string(kBoard) + "/around-me?max=1", ticket);
        EXPECT_EQ(around.body["entries"][0]["display_name"], name);
    }
}

TEST_P(Contract, DisplayNameRulesRefuseBadNames) {
    const std::string ticket = client().newPlayer("name-rules");
    const std::vector<std::string> names = {"",       "   ",      "\u3000\u3000", "\t\n",     std::string(26, 'x'),
                                            "a\u0001", "tab\there", "a\u202Eb",     "\u2066iso", "x\u0085y",
                                            "\u200B\uFEFF", "\u3164\u3000\u3000", "\u2800"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        expectError(client().put("/v1/players/me/display-name", {{"display_name", name}}, ticket), 400,
                    "invalid_display_name");
    }
    expectError(client().send("PUT", "/v1/players/me/display-name", R"({"display_name": 5})", ticket), 400,
                "invalid_request");
    // Bytes that are not UTF-8 in the name are the name's fault; elsewhere the body is not JSON.
    for (const std::string name : {"\xff\xfe", "Mika\xc3", "a\xed\xa0\x80" "b", "\xc0\xaf", "\xf4\x90\x80\x80"}) {
        expectError(client().send("PUT", "/v1/players/me/display-name", "{\"display_name\": \"" + name + "\"}", ticket),
                    400, "invalid_display_name");
    }
    expectError(client().send("PUT", "/v1/players/me/display-name", "{\"display_name\": \"Mika\", \"x\": \"\xff\"}", ticket),
                400, "invalid_request");
    expectError(client().send("PUT", "/v1/players/me/display-name", "{\"display_name\": \xff}", ticket), 400,
                "invalid_request");
}

TEST_P(Contract, PlayerWithoutANameShowsAnEmptyName) {
    const std::string ticket = client().newPlayer("nameless");
    ASSERT_EQ(postScore(ticket, 10).status, 200);
    const auto board = client().get(kBoard, ticket);
    // An unset name is reported as an empty string, not as null.
    EXPECT_EQ(board.body["entries"][0]["display_name"], "");
}

TEST_P(Contract, LanguageAcceptsTheFiveCodesOnly) {
    const std::string ticket = client().newPlayer("speaker");
    for (const char* code : {"ja", "en", "zh-Hans", "zh-Hant", "ko"}) {
        const auto reply = client().put("/v1/players/me/language", {{"language", code}}, ticket);
        EXPECT_EQ(reply.status, 200) << code;
        EXPECT_EQ(reply.body["language"], code);
    }
    // JA shows that codes are matched with their exact case. Wrong types and unknown codes share
    // one error.
    for (const json& bad : {json("fr"), json("JA"), json(""), json(3), json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        expectError(client().put("/v1/players/me/language", {{"language", bad}}, ticket), 400, "invalid_request");
    }
}

TEST_P(Contract, StatisticKeepsTheHighestPostedValue) {
    const std::string ticket = client().newPlayer("scorer");
    // The posts build on each other for one player. The reply carries the stored value, not the
    // posted one: 50 after 100 answers 100, and -5 after 250 answers 250.
    for (const auto& [posted, stored] : std::vector<std::pair<int, int>>{{100, 100}, {50, 100}, {100, 100}, {250, 250}, {-5, 250}}) {
        const auto reply = postScore(ticket, posted);
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body, json({{"statistics", {{{"name", "Mobile_Ranking"}, {"value", stored}}}}}));
    }
}

TEST_P(Contract, StatisticValuesMustBeInt32Literals) {
    const std::string ticket = client().newPlayer("strict");
    // 5.0 and 1e9 are whole numbers but not integer literals. 2147483648 and -2147483649 lie one
    // step outside the 32-bit range, and the twenty-digit value does not fit in 64 bits either.
    const std::vector<std::string> values = {"5.0", "1e9", "\"5\"", "true", "null", "2147483648", "-2147483649",
                                             "99999999999999999999", "[5]", "{}"};
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        // The literal is pasted into the text because a json value would not keep the spelling of
        // numbers such as 1e9.
        const std::string body = R"({"statistics": [{"name": "Mobile_Ranking", "value": )" + value + "}]}";
        expectError(client().send("POST", kStats, body, ticket), 400, "invalid_request");
    }
    EXPECT_EQ(postScore(ticket, 2147483647).status, 200);
    // The lowest value is accepted as input, but it does not replace the stored 2147483647,
    // because this statistic keeps its highest value.
    EXPECT_EQ(postScore(ticket, -2147483648LL).status, 200);
}

TEST_P(Contract, StatisticsPostRefusesMalformedLists) {
    const std::string ticket = client().newPlayer("lists");
    // An empty list is refused just like one of the wrong shape.
    for (const std::string body : {R"({})", R"({"statistics": {}})", R"({"statistics": []})", R"({"statistics": [5]})",
                                   R"({"statistics": [{"value": 5}]})", R"({"statistics": [{"name": 7, "value": 5}]})"}) {
        SCOPED_TRACE(body);
        expectError(client().send("POST", kStats, body, ticket), 400, "invalid_request");
    }
    // A well-formed entry with an unknown name is answered 404, not 400.
    expectError(client().post(kStats, {{"statistics", {{{"name", "Unknown"}, {"value", 1}}}}}, ticket), 404,
                "statistic_not_found");
}

TEST_P(Contract, LeaderboardOrdersByValueThenByWhoReachedItFirst) {
    // The order of posting matters, because it settles the ties: p-b reaches 500 before p-e, and
    // p-a reaches 300 before p-c.
    const std::vector<std::pair<std::string, int>> posts = {{"p-a", 300}, {"p-b", 500}, {"p-c", 300}, {"p-d", 100}, {"p-e", 500}};
    std::map<std::string, std::string> ids;
    for (const auto& [id, value] : posts) {
        const std::string ticket = client().newPlayer(id);
        ASSERT_EQ(client().put("/v1/players/me/display-name", {{"display_name", id}}, ticket).status, 200);
        ASSERT_EQ(postScore(ticket, value).status, 200);
    }
    // The viewer posts no score and so takes no place on the board.
    const std::string viewer = client().newPlayer("viewer");
    const auto board = client().get(kBoard, viewer);
    ASSERT_EQ(board.status, 200) << board.raw;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < board.body["entries"].size(); ++i) {
        const auto& entry = board.body["entries"][i];
        EXPECT_EQ(entry["position"], i);
        EXPECT_TRUE(entry["player_id"].is_string());
        order.push_back(entry["display_name"]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"p-b", "p-e", "p-a", "p-c", "p-d"}));
    // Skips p-b and returns p-e and p-a. Positions count from the top of the whole board, so the
    // first entry here has position 1, not 0.
    const auto page = client().get(std::string(kBoard) + "?start=1&max=2", viewer);
    ASSERT_EQ(page.body["entries"].size(), 2u);
    EXPECT_EQ(page.body["entries"][0]["display_name"], "p-e");
    EXPECT_EQ(page.body["entries"][0]["position"], 1);
    // A start beyond the last entry gives an empty list, not an error.
    EXPECT_EQ(client().get(std::string(kBoard) + "?start=50", viewer).body["entries"], json::array());
}

TEST_P(Contract, ReachingAnEqualValueAgainKeepsThePlace) {
    const std::string first = client().newPlayer("first");
    const std::string second = client().newPlayer("second");
    ASSERT_EQ(postScore(first, 700).status, 200);
    ASSERT_EQ(postScore(second, 700).status, 200);
    // Posting 700 again must not renew the time at which it was reached; otherwise the first
    // player would fall behind the second.
    ASSERT_EQ(postScore(first, 700).status, 200);
    const auto board = client().get(kBoard, second);
    // newPlayer returns only a ticket, so a second login supplies the player id to compare with.
    const auto firstId = client().post("/v1/auth/custom-id", {{"custom_id", "first"}, {"create_account", false}}).body["player_id"];
    EXPECT_EQ(board.body["entries"][0]["player_id"], firstId);
}

TEST_P(Contract, LeaderboardRefusesBadPagingAndUnknownStatistics) {
    const std::string ticket = client().newPlayer("pager");
    // The forms +5 and 5.0 are refused although a lenient number parser would take them, and an
    // empty value does not fall back to the default.
    for (const std::string query : {"?max=0", "?max=101", "?max=-1", "?max=abc", "?max=+5", "?max=5.0", "?max="}) {
        SCOPED_TRACE(query);
        expectError(client().get(kBoard + query, ticket), 400, "invalid_request");
        expectError(client().get(std::string(kBoard) + "/around-me" + query, ticket), 400, "invalid_request");
    }
    // start is tried only on the plain board, as around-me takes its place from the caller. The
    // last value does not fit in 32 bits.
    for (const std::string query : {"?start=-1", "?start=1.5", "?start=", "?start=99999999999"}) {
        SCOPED_TRACE(query);
        expectError(client().get(kBoard + query, ticket), 400, "invalid_request");
    }
    expectError(client().get("/v1/leaderboards/Nope", ticket), 404, "statistic_not_found");
    expectError(client().get("/v1/leaderboards/Nope/around-me", ticket), 404, "statistic_not_found");
}

TEST_P(Contract, AroundMeIsCentredOnTheCaller) {
    std::vector<std::string> tickets;
    for (int i = 0; i < 20; ++i) {
        tickets.push_back(client().newPlayer("around-" + std::to_string(i)));
        // Player i scores 1000 - i, so position i belongs to tickets[i].
        ASSERT_EQ(postScore(tickets.back(), 1000 - i).status, 200);
    }
    // Player 10 sits in the middle of positions 8 to 12, which puts the caller's own 990 at index
    // 2.
    const auto middle = client().get(std::string(kBoard) + "/around-me?max=5", tickets[10]);
    ASSERT_EQ(middle.body["entries"].size(), 5u);
    EXPECT_EQ(middle.body["entries"][0]["position"], 8);
    EXPECT_EQ(middle.body["entries"][2]["value"], 990);
    // Centring on position 19 would need 17 to 21. The window slides up to 15 to 19 instead, so it
    // stays full.
    const auto last = client().get(std::string(kBoard) + "/around-me?max=5", tickets[19]);
    ASSERT_EQ(last.body["entries"].size(), 5u);
    EXPECT_EQ(last.body["entries"][4]["position"], 19);
    // Without max the window holds 11 entries, and for the leader it starts at position 0.
    const auto top = client().get(std::string(kBoard) + "/around-me", tickets[0]);
    EXPECT_EQ(top.body["entries"].size(), 11u);
    EXPECT_EQ(top.body["entries"][0]["position"], 0);
    // A caller without a score gets an empty list instead of an error.
    const std::string outsider = client().newPlayer("outsider");
    EXPECT_EQ(client().get(std::string(kBoard) + "/around-me", outsider).body, json({{"entries", json::array()}}));
}

TEST_P(Contract, InventoryStartsAtTheConfiguredBalance) {
    const std::string ticket = client().newPlayer("wallet");
    const auto reply = client().get("/v1/players/me/inventory", ticket);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, json({{"items", json::array()}, {"virtual_currency", {{"GG", 0}}}}));
}

TEST_P(Contract, CurrencyAddsAndSubtractsWithinZeroAndTheMaximum) {
    const std::string ticket = client().newPlayer("spender");
    EXPECT_EQ(client().post(kAdd, {{"amount", 120}}, ticket).body, json({{"currency", "GG"}, {"balance", 120}, {"change", 120}}));
    // change repeats the amount as a positive number for subtractions too.
    EXPECT_EQ(client().post(kSubtract, {{"amount", 20}}, ticket).body, json({{"currency", "GG"}, {"balance", 100}, {"change", 20}}));
    // The balance is 100, so taking 101 would leave -1. The refusal must leave the 100 in place
    // for the steps below.
    expectError(client().post(kSubtract, {{"amount", 101}}, ticket), 409, "insufficient_funds");
    // 100 plus this amount does not fit in 32 bits, so the limit check must not wrap around to a
    // negative sum.
    expectError(client().post(kAdd, {{"amount", 2147483647}}, ticket), 409, "balance_limit");
    // 2147483547 is exactly the room left above 100, which shows that the maximum itself can be
    // reached.
    EXPECT_EQ(client().post(kAdd, {{"amount", 2147483547}}, ticket).body["balance"], 2147483647);
    expectError(client().post(kAdd, {{"amount", 1}}, ticket), 409, "balance_limit");
    EXPECT_EQ(client().get("/v1/players/me/inventory", ticket).body["virtual_currency"]["GG"], 2147483647);
    const auto audit = service_->host().storage().audit();
    EXPECT_EQ(audit.balancesOffLedger, 0);
}

TEST_P(Contract, CurrencyRefusesBadAmountsAndUnknownCodes) {
    const std::string ticket = client().newPlayer("amounts");
    for (const std::string amount : {"0", "-5", "5.0", "\"5\"", "true", "2147483648", "null"}) {
        SCOPED_TRACE(amount);
        expectError(client().send("POST", kAdd, R"({"amount": )" + amount + "}", ticket), 400, "invalid_request");
        expectError(client().send("POST", kSubtract, R"({"amount": )" + amount + "}", ticket), 400, "invalid_request");
    }
    // With a valid amount, the unknown currency decides the answer. A malformed body would be
    // answered 400 first.
    expectError(client().post("/v1/players/me/currency/XX/add", {{"amount", 5}}, ticket), 404, "currency_not_found");
    expectError(client().post("/v1/players/me/currency/XX/subtract", {{"amount", 5}}, ticket), 404, "currency_not_found");
}

TEST_P(Contract, IdempotencyKeyAppliesARepeatOnce) {
    const std::string ticket = client().newPlayer("retrier");
    const httplib::Headers key{{"Idempotency-Key", "order-1"}};
    const auto first = client().send("POST", kAdd, R"({"amount": 10})", ticket, key);
    const auto repeat = client().send("POST", kAdd, R"({"amount": 10})", ticket, key);
    EXPECT_EQ(first.status, 200);
    // The repeat returns the first answer byte for byte, including the balance it reported then.
    EXPECT_EQ(repeat.raw, first.raw);
    // The key is tied to the whole request: a different amount, or the same amount on the subtract
    // route, is refused and changes nothing.
    expectError(client().send("POST", kAdd, R"({"amount": 11})", ticket, key), 422, "idempotency_key_reused");
    expectError(client().send("POST", kSubtract, R"({"amount": 10})", ticket, key), 422, "idempotency_key_reused");
    EXPECT_EQ(client().get("/v1/players/me/inventory", ticket).body["virtual_currency"]["GG"], 10);
    // A refused first answer is replayed as well.
    const httplib::Headers refusal{{"Idempotency-Key", "too-much"}};
    // The balance is 10, so 50 cannot be taken and this refusal is what the key remembers.
    expectError(client().send("POST", kSubtract, R"({"amount": 50})", ticket, refusal), 409, "insufficient_funds");
    ASSERT_EQ(client().post(kAdd, {{"amount", 100}}, ticket).status, 200);
    // The balance is now 110, enough for 50, yet the key still gives back its earlier refusal.
    expectError(client().send("POST", kSubtract, R"({"amount": 50})", ticket, refusal), 409, "insufficient_funds");
}

TEST_P(Contract, IdempotencyKeysBelongToOnePlayerAndExpire) {
    const std::string alice = client().newPlayer("alice");
    const std::string bob = client().newPlayer("bob");
    const httplib::Headers key{{"Idempotency-Key", "shared"}};
    ASSERT_EQ(client().send("POST", kAdd, R"({"amount": 3})", alice, key).status, 200);
    // Bob's balance of 3 shows that his request was applied to his own wallet, not answered from
    // Alice's use of the same key.
    EXPECT_EQ(client().send("POST", kAdd, R"({"amount": 3})", bob, key).body["balance"], 3);
    // This step outlives the tickets as well as the key, so Alice must log in again. Her balance
    // of 6 then shows that the old key was applied anew.
    service_->clock().advance(std::chrono::hours(24) + std::chrono::seconds(1));
    const std::string fresh = client().newPlayer("alice");
    EXPECT_EQ(client().send("POST", kAdd, R"({"amount": 3})", fresh, key).body["balance"], 6);
}

TEST_P(Contract, IdempotencyKeyMustBeVisibleAscii) {
    const std::string ticket = client().newPlayer("keys");
    // (httplib drops a header with an empty value, so an empty key reads as no key.)
    for (const std::string& key : {std::string(65, 'k'), std::string("has space"), std::string("tab\tkey"), std::string("ü")}) {
        SCOPED_TRACE(key);
        expectError(client().send("POST", kAdd, R"({"amount": 1})", ticket, {{"Idempotency-Key", key}}), 400,
                    "invalid_request");
    }
    // Sixty-four characters is the longest key accepted, and the tilde is the last visible ASCII
    // character.
    EXPECT_EQ(client().send("POST", kAdd, R"({"amount": 1})", ticket, {{"Idempotency-Key", std::string(64, '~')}}).status, 200);
}

TEST_P(Contract, LogoutRevokesOnlyThatTicket) {
    const std::string first = client().newPlayer("leaver");
    // Logging in twice with one custom id gives the same player two tickets, so ending one can be
    // checked against the other.
    const std::string second = client().newPlayer("leaver");
    const auto reply = client().send("POST", "/v1/auth/logout", "", first);
    EXPECT_EQ(reply.status, 204);
    EXPECT_TRUE(reply.raw.empty());
    expectError(client().get("/v1/players/me/inventory", first), 401, "unauthorized");
    EXPECT_EQ(client().get("/v1/players/me/inventory", second).status, 200);
}

TEST_P(Contract, ALogoutReachesAnotherInstanceWithinTheSessionCacheTime) {
    if (GetParam() != Engine::Postgres) GTEST_SKIP() << "several instances share a database on PostgreSQL only";
    const std::string ticket = client().newPlayer("roamer");
    const auto other = service_->startAnotherHost();
    Client otherClient(other->port());
    ASSERT_EQ(otherClient.get("/v1/players/me/inventory", ticket).status, 200);
    ASSERT_EQ(client().send("POST", "/v1/auth/logout", "", ticket).status, 204);
    expectError(client().get("/v1/players/me/inventory", ticket), 401, "unauthorized");
    service_->clock().advance(testSettings().sessionCacheTtl);
    expectError(otherClient.get("/v1/players/me/inventory", ticket), 401, "unauthorized");
}

// The clock stands still, so only the version read after each request keeps the cached places
// of the other instance exact.
TEST_P(Contract, APostOnAnotherInstanceIsInTheFirstPlacesAtOnce) {
    if (GetParam() != Engine::Postgres) GTEST_SKIP() << "several instances share a database on PostgreSQL only";
    const auto other = service_->startAnotherHost();
    Client otherClient(other->port());
    const std::string reader = client().newPlayer("watcher");
    const std::string climber = client().newPlayer("climber");
    for (const int value : {10, 20, 30}) {
        ASSERT_EQ(otherClient.post("/v1/players/me/statistics", {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", value}}}}},
                                   climber).status, 200);
        const auto board = client().get("/v1/leaderboards/Mobile_Ranking", reader);
        ASSERT_EQ(board.status, 200);
        EXPECT_EQ(board.body["entries"][0]["value"], value);
    }
}

TEST_P(Contract, TicketsExpireAfterTheirLifetime) {
    const std::string ticket = client().newPlayer("sleeper");
    service_->clock().advance(std::chrono::hours(24) - std::chrono::seconds(1));
    EXPECT_EQ(client().get("/v1/players/me/inventory", ticket).status, 200);
    // The ticket works one second before 24 hours and fails at exactly 24 hours. Using it just
    // before does not extend its life.
    service_->clock().advance(std::chrono::seconds(1));
    expectError(client().get("/v1/players/me/inventory", ticket), 401, "unauthorized");
}

TEST_P(Contract, UnknownPathsAndWrongMethodsAreReportedFirst) {
    // No ticket is sent in this test, so 404 and 405 are decided before the 401 check. Paths must
    // match exactly: a trailing slash or an empty statistic name is not found.
    expectError(client().get("/nothing-here"), 404, "not_found");
    expectError(client().get("/v1/players/me/inventory/"), 404, "not_found");
    expectError(client().get("/v1/leaderboards//around-me"), 404, "not_found");
    const auto wrong = client().send("DELETE", "/v1/players/me/inventory");
    expectError(wrong, 405, "method_not_allowed");
    EXPECT_EQ(wrong.allow, "GET");
    expectError(client().send("GET", "/v1/auth/custom-id"), 405, "method_not_allowed");
    expectError(client().send("PATCH", "/healthz"), 405, "method_not_allowed");
}

TEST_P(Contract, ChecksRunInTheDocumentedOrder) {
    // One byte over the limit. The same body goes to an unknown path, a wrong method and a valid
    // route, which shows 404, then 405, then 413, each ahead of the ticket check.
    const std::string big(kMaxBodyBytes + 1, ' ');
    expectError(client().send("POST", "/v1/unknown", big), 404, "not_found");
    expectError(client().send("GET", kAdd, big), 405, "method_not_allowed");
    expectError(client().send("POST", kAdd, big), 413, "payload_too_large");
    expectError(client().send("POST", kAdd, "not json"), 401, "unauthorized");
    const std::string ticket = client().newPlayer("ordered");
    // Both the body and the currency are wrong here; the 400 shows that the body is judged before
    // the currency is looked up.
    expectError(client().send("POST", "/v1/players/me/currency/XX/add", "not json", ticket), 400, "invalid_request");
    std::string padded = R"({"amount": 1})";
    // Trailing spaces are legal JSON whitespace, so this stays a valid request of exactly the
    // largest size allowed.
    padded.resize(kMaxBodyBytes, ' ');
    EXPECT_EQ(client().send("POST", kAdd, padded, ticket).status, 200);
}

TEST_P(Contract, BodilessPostIsAnsweredAtOnce) {
    const std::string ticket = client().newPlayer("bodiless");
    // Written by hand so that the request carries no Content-Length and no body. A server waiting
    // for body bytes would not answer within the two seconds.
    const std::string answer = rawExchange(service_->host().port(),
                                           "POST /v1/auth/logout HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " + ticket +
                                               "\r\nConnection: close\r\n\r\n",
                                           std::chrono::seconds(2));
    // rfind from position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(answer.rfind("HTTP/1.1 204", 0), 0u) << answer;
}

TEST_P(Contract, CachedPlacesFollowNameChangesAtOnce) {
    const std::string ticket = client().newPlayer("renamed");
    ASSERT_EQ(postScore(ticket, 40).status, 200);
    ASSERT_EQ(client().put("/v1/players/me/display-name", {{"display_name", "Before"}}, ticket).status, 200);
    // Reading the board between the two renames gives a cache the chance to hold the old name,
    // which the last read must not return.
    EXPECT_EQ(client().get(kBoard, ticket).body["entries"][0]["display_name"], "Before");
    ASSERT_EQ(client().put("/v1/players/me/display-name", {{"display_name", "After"}}, ticket).status, 200);
    EXPECT_EQ(client().get(kBoard, ticket).body["entries"][0]["display_name"], "After");
}

INSTANTIATE_TEST_SUITE_P(Engines, Contract, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

class Aggregations : public ::testing::TestWithParam<Engine> {};

TEST_P(Aggregations, CachedPlacesFollowValuesThatFallOrAdd) {
    SKIP_WITHOUT_ENGINE(GetParam());
    ServiceSettings settings = testSettings();
    settings.statistics = {{"Latest", Aggregation::Last}, {"Total", Aggregation::Sum}};
    TestService service(GetParam(), settings);
    Client& client = service.client();
    const std::string faller = client.newPlayer("faller");
    const std::string steady = client.newPlayer("steady");
    const auto post = [&](const std::string& ticket, const char* name, int value) {
        return client.post("/v1/players/me/statistics", {{"statistics", {{{"name", name}, {"value", value}}}}}, ticket);
    };
    ASSERT_EQ(post(steady, "Latest", 500).status, 200);
    ASSERT_EQ(post(faller, "Latest", 1000).status, 200);
    EXPECT_EQ(client.get("/v1/leaderboards/Latest", steady).body["entries"][0]["value"], 1000);
    EXPECT_EQ(post(faller, "Latest", 5).body["statistics"][0]["value"], 5);
    const auto after = client.get("/v1/leaderboards/Latest", steady);
    EXPECT_EQ(after.body["entries"][0]["value"], 500);
    EXPECT_EQ(after.body["entries"][1]["value"], 5);
    ASSERT_EQ(post(faller, "Total", 2147483000).status, 200);
    EXPECT_EQ(post(faller, "Total", 1000).body["statistics"][0]["value"], 2147483647);
    EXPECT_EQ(post(faller, "Total", -47).body["statistics"][0]["value"], 2147483600);
    EXPECT_EQ(client.get("/v1/leaderboards/Total", steady).body["entries"][0]["value"], 2147483600);
}

// A sum shows a post applied twice: a retry under its key gives the first answer and adds nothing.
TEST_P(Aggregations, AStatisticsPostUnderAnIdempotencyKeyIsAppliedOnce) {
    SKIP_WITHOUT_ENGINE(GetParam());
    ServiceSettings settings;
    settings.statistics = {{"Total", Aggregation::Sum}, {"Best", Aggregation::Max}};
    TestService service(GetParam(), settings);
    Client& client = service.client();
    const std::string ticket = client.newPlayer("retrier");
    const auto post = [&](const std::string& body, const std::string& key) {
        return client.send("POST", "/v1/players/me/statistics", body, ticket, {{"Idempotency-Key", key}});
    };
    const std::string both = R"({"statistics": [{"name": "Total", "value": 5}, {"name": "Best", "value": 40}]})";
    const auto first = post(both, "post-1");
    ASSERT_EQ(first.status, 200) << first.raw;
    ASSERT_EQ(client.send("POST", "/v1/players/me/statistics", R"({"statistics": [{"name": "Best", "value": 90}]})", ticket)
                  .status,
              200);
    const auto repeat = post(both, "post-1");
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.raw, first.raw) << "the first answer, not the values stored since";
    const auto reused = post(R"({"statistics": [{"name": "Total", "value": 6}]})", "post-1");
    EXPECT_EQ(reused.status, 422);
    EXPECT_EQ(reused.body["error"]["code"], "idempotency_key_reused");
    // A currency change's key is not a statistics post's.
    ASSERT_EQ(client.send("POST", "/v1/players/me/currency/GG/add", R"({"amount": 1})", ticket, {{"Idempotency-Key", "shared"}})
                  .status,
              200);
    EXPECT_EQ(post(both, "shared").body["error"]["code"], "idempotency_key_reused");
    EXPECT_EQ(post(both, "post-2").body["statistics"][0]["value"], 10);
    service.clock().advance(std::chrono::hours(24) + std::chrono::seconds(1));
    const std::string later = client.newPlayer("retrier");
    EXPECT_EQ(client.send("POST", "/v1/players/me/statistics", both, later, {{"Idempotency-Key", "post-1"}})
                  .body["statistics"][0]["value"],
              15)
        << "past the window the key is new again";
}

// A client that lost the answer to a post sends it again under the same key: a sum must not
// count it twice, and the key space is the one the currency changes use.
TEST_P(Aggregations, IdempotencyKeyAppliesARepeatedPostOnce) {
    SKIP_WITHOUT_ENGINE(GetParam());
    ServiceSettings settings;
    settings.statistics = {{"Total", Aggregation::Sum}, {"Best", Aggregation::Max}};
    TestService service(GetParam(), settings);
    Client& client = service.client();
    const auto expectReused = [](const Reply& reply) {
        EXPECT_EQ(reply.status, 422) << reply.raw;
        EXPECT_EQ(reply.body["error"]["code"], "idempotency_key_reused") << reply.raw;
    };
    const std::string ticket = client.newPlayer("resender");
    const char* const both = R"({"statistics": [{"name": "Total", "value": 7}, {"name": "Best", "value": 3}]})";
    const httplib::Headers key{{"Idempotency-Key", "post-1"}};
    const auto first = client.send("POST", kStats, both, ticket, key);
    ASSERT_EQ(first.status, 200) << first.raw;
    const auto repeat = client.send("POST", kStats, both, ticket, key);
    EXPECT_EQ(repeat.raw, first.raw);
    const auto plain = client.post(kStats, {{"statistics", {{{"name", "Total"}, {"value", 1}}}}}, ticket);
    EXPECT_EQ(plain.body["statistics"][0]["value"], 8) << plain.raw;
    const char* const other = R"({"statistics": [{"name": "Total", "value": 9}]})";
    expectReused(client.send("POST", kStats, other, ticket, key));
    expectReused(client.send("POST", kAdd, R"({"amount": 7})", ticket, key));
    const httplib::Headers currencyKey{{"Idempotency-Key", "coins-1"}};
    ASSERT_EQ(client.send("POST", kAdd, R"({"amount": 7})", ticket, currencyKey).status, 200);
    expectReused(client.send("POST", kStats, both, ticket, currencyKey));
}

INSTANTIATE_TEST_SUITE_P(Engines, Aggregations, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

// With a read database the pages come from there; a database that is no replica counts as
// one never behind, so every read must give what the primary gives.
TEST(ReadDatabase, ServesPagesAsThePrimaryDoesAndKeepsTheTopExact) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    TestService service(Engine::Postgres, {}, [](ServiceHostConfig& config) { config.readDatabase = config.database; });
    Client& client = service.client();
    const std::string first = client.newPlayer("reader-1");
    const std::string second = client.newPlayer("reader-2");
    const auto post = [&](const std::string& ticket, int value) {
        return client.post(kStats, {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", value}}}}}, ticket);
    };
    ASSERT_EQ(post(first, 10).status, 200);
    ASSERT_EQ(post(second, 20).status, 200);
    EXPECT_EQ(client.get(kBoard, first).body["entries"][0]["value"], 20);
    ASSERT_EQ(post(first, 30).status, 200);
    const auto top = client.get(kBoard, second);
    ASSERT_EQ(top.body["entries"].size(), 2u) << top.raw;
    EXPECT_EQ(top.body["entries"][0]["value"], 30);
    const auto deep = client.get(std::string(kBoard) + "?start=1&max=1", second);
    ASSERT_EQ(deep.body["entries"].size(), 1u) << deep.raw;
    EXPECT_EQ(deep.body["entries"][0]["value"], 20);
}

class RateLimit : public ::testing::TestWithParam<Engine> {};

void expectRateLimited(const Reply& reply, const std::string& retryAfter) {
    EXPECT_EQ(reply.status, 429) << reply.raw;
    EXPECT_EQ(reply.body["error"]["code"], "rate_limited");
    EXPECT_EQ(reply.retryAfter, retryAfter);
}

TEST_P(RateLimit, LimitsRequestsPerClient) {
    SKIP_WITHOUT_ENGINE(GetParam());
    ServiceSettings settings = testSettings();
    settings.rateLimit = {0, 5, 0};
    TestService service(GetParam(), settings);
    service.clock().advance(std::chrono::seconds(15));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(service.client().get("/v1/players/me/inventory").status, 401);
    expectRateLimited(service.client().get("/v1/players/me/inventory"), "45");
    EXPECT_EQ(service.client().get("/healthz").status, 200);
    service.clock().advance(std::chrono::seconds(45));
    EXPECT_EQ(service.client().get("/v1/players/me/inventory").status, 401);
}

// The defaults: accounts per client address and requests per player are limited; logins to
// accounts that exist are not account creations.
TEST_P(RateLimit, AccountsAndPlayersAreLimitedByDefault) {
    SKIP_WITHOUT_ENGINE(GetParam());
    const ServiceSettings defaults;
    TestService service(GetParam(), defaults);
    Client& client = service.client();
    const auto login = [&](const std::string& id) {
        return client.post("/v1/auth/custom-id", {{"custom_id", id}, {"create_account", true}});
    };
    for (int i = 0; i < defaults.rateLimit.accountsPerClientPerMinute; ++i)
        ASSERT_EQ(login("newcomer-" + std::to_string(i)).status, 200);
    expectRateLimited(login("one-too-many"), "60");
    EXPECT_EQ(login("newcomer-0").status, 200);

    const std::string ticket = login("newcomer-1").body["session_ticket"];
    const std::string other = login("newcomer-2").body["session_ticket"];
    for (int i = 0; i < defaults.rateLimit.perPlayerPerMinute; ++i)
        ASSERT_EQ(client.get("/v1/players/me/inventory", ticket).status, 200);
    expectRateLimited(client.get("/v1/players/me/inventory", ticket), "60");
    EXPECT_EQ(client.get("/v1/players/me/inventory", other).status, 200);

    service.clock().advance(std::chrono::minutes(1));
    EXPECT_EQ(login("one-too-many").status, 200);
    EXPECT_EQ(client.get("/v1/players/me/inventory", ticket).status, 200);
}

// Behind a trusted proxy each client named in X-Forwarded-For has its own limit; from any other
// peer the header is ignored.
TEST_P(RateLimit, ATrustedProxyNamesTheClient) {
    SKIP_WITHOUT_ENGINE(GetParam());
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        ServiceSettings settings = testSettings();
        settings.rateLimit = {0, 2, 0};
        if (trusted) settings.trustedProxies = {*IpNetwork::parse("127.0.0.0/8")};
        TestService service(GetParam(), settings);
        const auto from = [&](const std::string& forwardedFor) {
            return service.client().send("GET", "/v1/players/me/inventory", "", "", {{"X-Forwarded-For", forwardedFor}});
        };
        for (int i = 0; i < 2; ++i) EXPECT_EQ(from("203.0.113.7").status, 401);
        EXPECT_EQ(from("203.0.113.7").status, 429);
        // A client's own header in front of the proxy's entry changes nothing.
        EXPECT_EQ(from("198.51.100.1, 203.0.113.7").status, 429);
        EXPECT_EQ(from("203.0.113.8").status, trusted ? 401 : 429);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RateLimit, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
