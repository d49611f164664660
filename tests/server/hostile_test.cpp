// A generated corpus of hostile requests: every one is answered 4xx, the service stays
// healthy, no stored value changes, and the database passes its checks afterwards.
#include <functional>
#include <thread>

#include "platform/random/random.h"
#include "server/http/api.h"
#include "content/display_name.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

using nlohmann::json;

// Spread over the 16 kinds in hostileRequest, this gives 10,000 / 16 = 625 requests of each kind.
constexpr int kCorpusSize = 10'000;
// The number of worker threads. It also shapes the corpus: it sets which indexes, and so which
// random draws, fall to each worker, so changing it changes the requests that are sent.
constexpr int kClients = 4;

// One request ready to send. The ticket travels inside headers, because several kinds need a
// malformed Authorization value or none at all.
struct HostileRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
};

// Tickets in four states, filled in before the workers start and only read by them afterwards, so
// they need no lock.
struct Tickets {
    std::string valid;
    std::string expired;
    std::string revoked;
    std::string forged;
};

// The upper end of range is exclusive, so 0 to 256 covers every byte value, zero included. A
// length of 0 gives an empty string.
std::string randomBytes(SeededRandom& random, int length) {
    std::string bytes;
    for (int i = 0; i < length; ++i) bytes.push_back(static_cast<char>(random.range(0, 256)));
    return bytes;
}

// Options must not be empty, since an index is read in any case. The result is a copy because many
// callers pass a braced list that is gone after the call. The whole list is built before the
// choice, so random draws nested in it happen even when another entry is picked.
std::string pick(SeededRandom& random, const std::vector<std::string>& options) {
    return options[static_cast<std::size_t>(random.range(0, static_cast<int>(options.size())))];
}

// Texts placed unquoted where an int32 belongs. Some are valid JSON of the wrong form or type
// (5.0, 1e9, true), some are out of range (2147483648 is one past the int32 maximum), and some are
// not JSON at all (0x10, +5). The paging case reuses them in a query string.
const std::vector<std::string> kBadInt32 = {"5.0", "1e9", "\"5\"", "true", "false", "null", "2147483648",
                                            "-2147483649", "9223372036854775808", "1E2", "-0.0", "[]", "{}",
                                            "0x10", "NaN", "Infinity", "--1", "+5", "05x"};
// Strings that would do damage if pasted into SQL, a shell, a file path or a page. The last one
// holds literal backslashes and letters, not control bytes. All are ASCII, which the second test
// relies on when it compares a byte count with a code point limit.
const std::vector<std::string> kInjections = {
    "' OR '1'='1", "'; DROP TABLE players; --", "\" OR 1=1 --", "Robert'); DELETE FROM balances;--",
    "$(rm -rf /)", "`id`", "../../etc/passwd", "%00", "<script>alert(1)</script>", "${jndi:ldap://x}",
    "1; UPDATE balances SET balance=999999", "\\x00\\x01"};
// Besides text that does not parse, this holds valid JSON that is not an object, such as 42 or
// [1,2,3], and complete objects followed by more text.
const std::vector<std::string> kBrokenJson = {"{", "}", "{\"a\"", "{\"a\":}", "{,}", "[", "nul", "{'a': 1}",
                                              "{\"a\":1,}", "\"just a string\"", "42", "[1,2,3]", "true",
                                              "{\"a\":1}{\"b\":2}", "\xEF\xBB\xBF{}x", "{\"a\":\"\\u12\"}"};
// Sequences that are not well-formed UTF-8. Those cut short stay incomplete in the request,
// because the closing quote that follows them is not a continuation byte.
const std::vector<std::string> kBadUtf8 = {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                           "\xC3", "\x80\x80", "\xF0\x9F\x90"};

// Percent-encodes everything but letters and digits, so an injection stays one path segment: a
// slash (0x2F) becomes %2F, and the text %00 becomes %2500.
std::string escapedPath(const std::string& segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: a negative char is not a valid argument to isalnum, and shifting
    // it would give a negative index into kHex.
    for (const unsigned char c : segment) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return out;
}

// One hostile request; `index` chooses the kind, `random` the details.
HostileRequest hostileRequest(int index, SeededRandom& random, const Tickets& tickets) {
    // A working ticket, so that kinds which use it have to be refused for their path, query, body
    // or other headers and not for a failed login.
    const httplib::Headers auth{{"Authorization", "Bearer " + tickets.valid}};
    const std::vector<std::string> jsonRoutes = {"/v1/auth/custom-id", "/v1/players/me/statistics",
                                                 "/v1/players/me/currency/GG/add", "/v1/players/me/currency/GG/subtract"};
    // The index alone fixes the kind, so the mix does not depend on chance. The default branch
    // receives just the remainder 15.
    switch (index % 16) {
    case 0:  // broken JSON on a body route
        // range(0, 3) appends zero, one or two random bytes to the broken text.
        return {"POST", pick(random, jsonRoutes), pick(random, kBrokenJson) + randomBytes(random, random.range(0, 3)), auth};
    case 1:  // random bytes as a body
        return {"POST", pick(random, jsonRoutes), randomBytes(random, random.range(1, 200)), auth};
    case 2:  // int32 fields that are not int32 literals
        // The body is joined as text, because a JSON library could not write values such as 0x10
        // or +5.
        return {"POST", "/v1/players/me/statistics",
                R"({"statistics": [{"name": "Mobile_Ranking", "value": )" + pick(random, kBadInt32) + "}]}", auth};
    case 3:
        // range(0, 2) yields 0 or 1, so both directions of the currency route get bad amounts.
        return {"POST", random.range(0, 2) ? "/v1/players/me/currency/GG/add" : "/v1/players/me/currency/GG/subtract",
                R"({"amount": )" + pick(random, kBadInt32) + "}", auth};
    case 4:  // zero and negative amounts
        // The amounts run from 0 down to -999999. They are proper int32 literals, so it is the
        // value that must be refused.
        return {"POST", "/v1/players/me/currency/GG/add", R"({"amount": )" + std::to_string(-random.range(0, 1000000)) + "}",
                auth};
    case 5:  // invalid UTF-8 inside strings
        // Built by hand because json::dump throws on invalid UTF-8, so the bytes would never reach
        // the server.
        return {"PUT", "/v1/players/me/display-name", "{\"display_name\": \"ab" + pick(random, kBadUtf8) + "\"}", auth};
    case 6:  // names the rules refuse
        // The long name has 26 to 75 letters, and the injection gets 26 dashes so that length
        // rules it out: short injections are legal names, as the second test shows. The string
        // with a zero byte needs its explicit length 3, or it would end after the x.
        return {"PUT", "/v1/players/me/display-name",
                json({{"display_name", pick(random, {std::string(26 + random.range(0, 50), 'n'), "   ", "\u3000\u3000\u3000",
                                                     "a\u202Eb", std::string("x\0y", 3), "\u2067", "bell\u0007",
                                                     pick(random, kInjections) + std::string(26, '-')})}})
                    .dump(),
                auth};
    case 7:  // injection in the custom ID, the statistic name, the language
        // One third of these go to the custom ID. The next check halves the rest, so the language
        // and the statistic name also get about a third each. Login is sent without a ticket.
        if (random.range(0, 3) == 0)
            return {"POST", "/v1/auth/custom-id", json({{"custom_id", pick(random, kInjections)}, {"create_account", true}}).dump(), {}};
        if (random.range(0, 2) == 0)
            return {"PUT", "/v1/players/me/language", json({{"language", pick(random, kInjections)}}).dump(), auth};
        // The value 5 is acceptable, which leaves the unknown statistic name as the reason to
        // refuse.
        return {"POST", "/v1/players/me/statistics",
                json({{"statistics", {{{"name", pick(random, kInjections)}, {"value", 5}}}}}).dump(), auth};
    case 8:  // injection in path segments
        if (random.range(0, 2) == 0) return {"GET", "/v1/leaderboards/" + escapedPath(pick(random, kInjections)), "", auth};
        return {"POST", "/v1/players/me/currency/" + escapedPath(pick(random, kInjections)) + "/add", R"({"amount": 1})", auth};
    case 9:  // bodies past 16 KiB
        // Indexes in this case leave 9, 25, 41 or 57 modulo 64, so one in four sends a large body.
        // The other three ask for a page of 101 to 1100 entries, which must be refused too.
        if (index % 64 != 9) return {"GET", "/v1/leaderboards/Mobile_Ranking?max=" + std::to_string(101 + random.range(0, 1000)), "", auth};
        // The smallest body is one byte over the limit and the largest 4000 bytes over, so the
        // exact boundary is within reach.
        return {"POST", pick(random, jsonRoutes), std::string(kMaxBodyBytes + 1 + static_cast<std::size_t>(random.range(0, 4000)), '{'), auth};
    case 10: {  // forged, expired, revoked tickets
        // The last choice is a good ticket with one character added, which catches a check that
        // compares just the beginning.
        const std::string ticket = pick(random, {tickets.expired, tickets.revoked, tickets.forged,
                                                 randomBytes(random, 54), std::string(54, 'A'), tickets.valid + "x"});
        // The amount is valid, so a ticket accepted by mistake would credit the currency and show
        // up as a success status.
        return {"POST", "/v1/players/me/currency/GG/add", R"({"amount": 1000})", {{"Authorization", "Bearer " + ticket}}};
    }
    case 11:
        // Three of the values carry the valid ticket but the wrong form: another scheme, no
        // scheme, and two spaces after Bearer.
        return {"GET", "/v1/players/me/inventory", "",
                {{"Authorization", pick(random, {"Bearer " + tickets.expired, "Bearer " + tickets.revoked, "Basic " + tickets.valid,
                                                 tickets.valid, "Bearer  " + tickets.valid})}}};
    case 12:  // bad paging
        // Covers values below the range, values that are not plain integers, and a start one past
        // the int32 maximum.
        return {"GET", "/v1/leaderboards/Mobile_Ranking" + pick(random, {"?start=-1", "?max=0", "?max=1e2", "?start=x",
                                                                       "?max=" + pick(random, kBadInt32), "?start=2147483648"}),
                "", auth};
    case 13:  // wrong types in every body field
        // The last two bodies leave a required field out instead of giving it the wrong type.
        return {"POST", "/v1/auth/custom-id",
                pick(random, {R"({"custom_id": 5, "create_account": true})", R"({"custom_id": "ok", "create_account": "yes"})",
                              R"({"custom_id": null, "create_account": true})", R"({"custom_id": ["a"], "create_account": true})",
                              R"({"custom_id": "ok"})", R"({"create_account": false})"}),
                {}};
    case 14:  // bad idempotency keys
        // Body and ticket are good, so a server that ignored a bad key would add 1 and answer with
        // success. The long keys have 65 to 164 characters.
        return {"POST", "/v1/players/me/currency/GG/add", R"({"amount": 1})",
                {{"Authorization", "Bearer " + tickets.valid},
                 {"Idempotency-Key", pick(random, {std::string(65 + random.range(0, 100), 'k'), "with space", "\x01\x02", "caf\xC3\xA9"})}}};
    default:  // unknown paths and wrong methods
        return {pick(random, {"GET", "DELETE", "PATCH", "PUT"}),
                pick(random, {"/v1/auth/custom-id", "/v1/players/me/statistics", "/v1/admin", "/v2/leaderboards/x", "/.env",
                              "/v1/players/me/inventory/../../secret"}),
                "{}", auth};
    }
}

// Raw requests the HTTP layer refuses, with the start of the answer each gets.
const std::vector<std::pair<std::string, std::string>> kMalformedHttp = {
    {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
    {"GET /healthz HTTP/9.9\r\n\r\n", "HTTP/1.1 505"},
    {"GET\r\n\r\n", "HTTP/1.1 400"},
    {"POST /v1/auth/custom-id HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 4"},
    {"POST /v1/auth/custom-id HTTP/1.1\r\nContent-Length: 999999999999999999999\r\n\r\n", "HTTP/1.1 4"},
    {"GET /" + std::string(10000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
    {"POST /v1/auth/custom-id HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nZZZ\r\n\r\n", "HTTP/1.1 400"},
};

class Hostile : public ::testing::TestWithParam<Engine> {};

// Sets up a player with known values, records what the API shows, sends the corpus from several
// threads, and then compares. The order matters: the snapshots must follow the last setup write
// and precede the first hostile request.
TEST_P(Hostile, GeneratedCorpusIsRefusedAndChangesNothing) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestService service(GetParam());
    Client& client = service.client();

    Tickets tickets;
    tickets.expired = client.newPlayer("hostile-expired");
    // The first ticket must be issued before this jump and the others after it, so that it alone
    // has expired when the corpus runs.
    service.clock().advance(std::chrono::hours(25));
    tickets.valid = client.newPlayer("hostile-victim");
    tickets.revoked = client.newPlayer("hostile-revoked");
    ASSERT_EQ(client.send("POST", "/v1/auth/logout", "", tickets.revoked).status, 204);
    tickets.forged = tickets.valid;
    // Changes one character and keeps the length. The choice between Q and R guarantees a
    // difference even if that character was already Q.
    tickets.forged[10] = tickets.forged[10] == 'Q' ? 'R' : 'Q';

    // Ideographic spaces after a name are accepted, whereas the corpus sends a name made of
    // nothing else and expects a refusal.
    ASSERT_EQ(client.put("/v1/players/me/display-name", {{"display_name", "Victim\u3000\u3000"}}, tickets.valid).status, 200);
    ASSERT_EQ(client.post("/v1/players/me/statistics", {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", 4321}}}}},
                          tickets.valid).status, 200);
    ASSERT_EQ(client.post("/v1/players/me/currency/GG/add", {{"amount", 77}}, tickets.valid).status, 200);
    // The raw text is kept, so the later comparison is byte for byte and also notices a new entry
    // or a changed order.
    const auto boardBefore = client.get("/v1/leaderboards/Mobile_Ranking", tickets.valid).raw;
    const auto inventoryBefore = client.get("/v1/players/me/inventory", tickets.valid).raw;

    // Workers collect failures here under the mutex, and the main thread reports them once after
    // the join.
    std::vector<std::string> unexpected;
    std::mutex unexpectedMutex;
    std::vector<std::thread> workers;
    for (int w = 0; w < kClients; ++w) {
        // w is captured by value because the loop goes on changing it. The other captures are
        // references, which stay valid because the threads are joined before the function ends.
        workers.emplace_back([&, w] {
            Client own(service.host().port());
            // A generator per worker keeps the draws independent of thread timing, so a failing
            // index can be reproduced by replaying that worker from its seed.
            SeededRandom random(static_cast<std::uint64_t>(1000 + w));
            // Worker 1 takes 1, 5, 9 and so on, 2500 requests in all. As 4 divides 16, a worker
            // keeps meeting the same four kinds; for worker 1 these are 1, 5, 9 and 13.
            for (int i = w; i < kCorpusSize; i += kClients) {
                const auto request = hostileRequest(i, random, tickets);
                // The ticket argument stays empty because the headers already hold whatever
                // Authorization the kind calls for.
                const auto reply = own.send(request.method, request.path, request.body, "", request.headers);
                // A refusal must also carry the API's error object. The checks run left to right,
                // so the error member is not looked up in a body that is no object or lacks it.
                const bool errorForm = reply.body.is_object() && reply.body.contains("error") &&
                                       reply.body["error"]["code"].is_string() && reply.body["error"]["details"].is_array();
                // A 5xx counts as a failure just like a success: the server must refuse the input,
                // not break on it.
                if (reply.status < 400 || reply.status >= 500 || !errorForm) {
                    std::lock_guard lock(unexpectedMutex);
                    unexpected.push_back(std::to_string(i) + " " + request.method + " " + request.path + " -> " +
                                         std::to_string(reply.status) + " " + reply.raw.substr(0, 200));
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    // front() is evaluated only when the expectation fails, and then the list has an entry.
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected answers, first: " << unexpected.front();

    // These bytes bypass the HTTP client, which could not send them. The expected text is matched
    // as a prefix, so "HTTP/1.1 4" accepts any 4xx status.
    for (const auto& [bytes, expected] : kMalformedHttp) {
        const std::string answer = rawExchange(service.host().port(), bytes, std::chrono::seconds(2));
        EXPECT_EQ(answer.rfind(expected, 0), 0u) << bytes.substr(0, 60) << " -> " << answer.substr(0, 80);
    }

    EXPECT_EQ(client.get("/healthz").status, 200);
    // Reading with the same ticket also shows that the corpus did not end the victim's session.
    EXPECT_EQ(client.get("/v1/leaderboards/Mobile_Ranking", tickets.valid).raw, boardBefore);
    EXPECT_EQ(client.get("/v1/players/me/inventory", tickets.valid).raw, inventoryBefore);
    // The audit looks at the storage itself and so covers data that the two API answers do not
    // show.
    const auto audit = service.host().storage().audit();
    EXPECT_EQ(audit.databaseProblem, "");
    EXPECT_EQ(audit.balancesOffLedger, 0);
    EXPECT_EQ(audit.balancesNegative, 0);
}

TEST_P(Hostile, InjectionStringsAreStoredAsPlainNames) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestService service(GetParam());
    Client& client = service.client();
    const std::string ticket = client.newPlayer("plain-names");
    ASSERT_EQ(client.post("/v1/players/me/statistics", {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", 9}}}}}, ticket).status, 200);
    for (const auto& name : kInjections) {
        if (name.size() > content::kDisplayNameMaxCodePoints) continue;
        ASSERT_EQ(client.put("/v1/players/me/display-name", {{"display_name", name}}, ticket).status, 200) << name;
        EXPECT_EQ(client.get("/v1/leaderboards/Mobile_Ranking", ticket).body["entries"][0]["display_name"], name);
    }
    EXPECT_EQ(client.get("/v1/players/me/inventory", ticket).status, 200);
    EXPECT_EQ(service.host().storage().audit().databaseProblem, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, Hostile, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
