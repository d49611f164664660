#include "platform/http/http_backend_client.h"

#include <cctype>
#include <functional>

#include "api/json_form.h"

namespace bp {
namespace {

constexpr const char* kNotLoggedIn = "not_logged_in";

// Percent-encodes everything but unreserved characters, so a name can never change the path.
std::string encodePathSegment(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would be invalid for isalnum() and would give a
    // negative index into kHex.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: '/' is 0x2F and becomes "%2F", and a two-byte UTF-8 letter such as
            // C3 A9 becomes "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

BackendError errorFrom(const std::string& call, const HttpAnswer& answer) {
    // A transfer error goes first, since there is then no body to read. An error body that cannot
    // be parsed keeps its HTTP status but gets the code "bad_answer" and no message, so report()
    // prints the status instead.
    if (!answer.transferError.empty()) return {{answer.status, answer.transferError, "", {}}, call};
    if (auto body = api::errorFromJson(answer.body, answer.status)) return {std::move(*body), call};
    return {{answer.status, "bad_answer", "", {}}, call};
}

// Turns an answer into exactly one of the two callbacks; a malformed 200 answer is an error.
// `Body` is the answer's model type, `pick` takes from it what the caller gets.
template <class Body, class T, class Pick>
std::function<void(const HttpAnswer&)> handler(std::string call, OnResult<T> onResult, OnError onError,
                                                                Pick pick) {
    // The closure owns all it needs, because it runs from deliver(), long after the request method
    // has returned.
    return [call = std::move(call), onResult = std::move(onResult), onError = std::move(onError),
            pick = std::move(pick)](const HttpAnswer& answer) {
        if (answer.transferError.empty() && answer.status >= 200 && answer.status < 300) {
            // The body is parsed here, so on the thread that calls deliver(), and `pick` may move
            // parts out of the model because nothing else uses it.
            if (auto body = api::fromJson<Body>(answer.body)) return onResult(pick(std::move(*body)));
            BackendError error{{answer.status, "bad_answer", "The answer could not be read.", {}}, call};
            return onError(error);
        }
        onError(errorFrom(call, answer));
    };
}

}  // namespace

HttpBackendClient::HttpBackendClient(std::unique_ptr<HttpTransport> transport, std::function<void()> wake)
    : wake_(std::move(wake)), transport_(std::move(transport)) {}

// The transport may be finishing an exchange on its thread: nothing new may start meanwhile.
HttpBackendClient::~HttpBackendClient() {
    {
        // The flag is set under the lock so that startNext() sees it. The lock must be gone before
        // the transport is reset: a transport that waits for its thread would otherwise wait for a
        // finished() that is itself waiting for mutex_.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    transport_.reset();
}

bool HttpBackendClient::loggedIn() const {
    std::lock_guard lock(mutex_);
    // This turns true when finished() stores the ticket, which is before the login's own callback
    // has run.
    return !ticket_.empty();
}

std::size_t HttpBackendClient::pending() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

// Counts the job and queues it under one lock, so pending() covers it from here until deliver()
// takes its answer: waiting, on its way and answered all count. startNext() locks mutex_ itself
// and so is called after the block.
void HttpBackendClient::submit(HttpExchange exchange, Handler handle, bool needsTicket) {
    {
        std::lock_guard lock(mutex_);
        ++inFlight_;
        requests_.push_back({std::move(exchange), needsTicket, std::move(handle)});
    }
    startNext();
}

// Without a login the request is refused at once, on the caller's thread.
void HttpBackendClient::refuse(const std::string& call, OnError onError) {
    // The callback runs before the request method returns. Nothing is queued or counted, so
    // pending() stays the same and deliver() plays no part.
    onError({{0, kNotLoggedIn, "Not logged in.", {}}, call});
}

// One exchange at a time, so a request sent after a login carries its ticket and answers
// arrive in the order the game asked.
void HttpBackendClient::startNext() {
    Job job;
    {
        std::lock_guard lock(mutex_);
        // Returning here loses no job: while one is being sent, its finished() calls startNext()
        // again. The test and the setting of sending_ share one lock, so the caller's thread and
        // the transport's cannot both start a job.
        if (sending_ || closing_ || requests_.empty()) return;
        sending_ = true;
        job = std::move(requests_.front());
        requests_.pop_front();
        // The ticket is read when the job leaves, not when it was queued, so a login sent ahead of
        // it has already replaced the old one.
        if (job.needsTicket) job.exchange.authorization = "Bearer " + ticket_;
    }
    // A copy, because the job moves into the callback with its own exchange, whose call name
    // finished() still reads.
    HttpExchange exchange = job.exchange;
    transport_->start(std::move(exchange), [this, job = std::move(job)](HttpAnswer answer) mutable {
        finished(std::move(job), std::move(answer));
    });
}

void HttpBackendClient::finished(Job job, HttpAnswer answer) {
    {
        std::lock_guard lock(mutex_);
        // The name must match the one loginWithCustomId() submits. The ticket is stored before the
        // next job starts; a failed login leaves an earlier ticket in place.
        if (job.exchange.call == "LoginWithCustomID" && answer.transferError.empty() && answer.status == 200) {
            if (const auto login = api::fromJson<api::LoginAnswer>(answer.body)) ticket_ = login->sessionTicket;
        }
        answers_.push_back([handle = std::move(job.handle), answer = std::move(answer)] { handle(answer); });
        sending_ = false;
    }
    // Both calls come after the lock is released, since startNext() takes the same non-recursive
    // mutex. An empty wake_ is allowed.
    if (wake_) wake_();
    startNext();
}

void HttpBackendClient::deliver() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue lets the callbacks run unlocked, so they may send new requests.
        // Answers that arrive meanwhile wait for the next deliver().
        ready.swap(answers_);
        // The whole batch leaves the count before its first callback runs, so pending() read
        // inside a callback no longer includes it.
        inFlight_ -= ready.size();
    }
    for (auto& callback : ready) callback();
}

void HttpBackendClient::loginWithCustomId(const std::string& customId, bool createAccount,
                                          OnResult<LoginResult> onResult, OnError onError) {
    // The one request without a login check, hence needsTicket is false. The session ticket is
    // left out of the result, as finished() has already kept it.
    submit({"LoginWithCustomID", "POST", "/v1/auth/custom-id", api::toJson(api::LoginRequest{customId, createAccount}), {}},
           handler<api::LoginAnswer>("LoginWithCustomID", std::move(onResult), std::move(onError),
                                     [](api::LoginAnswer answer) { return LoginResult{answer.playerId, answer.newlyCreated}; }),
           false);
}

void HttpBackendClient::updateDisplayName(const std::string& name, OnResult<std::string> onResult, OnError onError) {
    // The check looks at the ticket now: a call made right after loginWithCustomId(), before its
    // answer has come in, is refused rather than queued behind it.
    if (!loggedIn()) return refuse("UpdateUserTitleDisplayName", std::move(onError));
    submit({"UpdateUserTitleDisplayName", "PUT", "/v1/players/me/display-name", api::toJson(api::DisplayName{name}), {}},
           handler<api::DisplayName>("UpdateUserTitleDisplayName", std::move(onResult), std::move(onError),
                                     [](api::DisplayName answer) { return answer.displayName; }));
}

void HttpBackendClient::setProfileLanguage(const std::string& code, OnResult<std::string> onResult, OnError onError) {
    if (!loggedIn()) return refuse("SetProfileLanguage", std::move(onError));
    submit({"SetProfileLanguage", "PUT", "/v1/players/me/language", api::toJson(api::Language{code}), {}},
           handler<api::Language>("SetProfileLanguage", std::move(onResult), std::move(onError),
                                  [](api::Language answer) { return answer.language; }));
}

void HttpBackendClient::updateStatistic(const std::string& name, std::int32_t value, const std::string& idempotencyKey,
                                        OnResult<std::int32_t> onResult, OnError onError) {
    if (!loggedIn()) return refuse("UpdatePlayerStatistics", std::move(onError));
    submit({"UpdatePlayerStatistics", "POST", "/v1/players/me/statistics", api::toJson(api::Statistics{{{name, value}}}), {},
            idempotencyKey},
           handler<api::Statistics>("UpdatePlayerStatistics", std::move(onResult), std::move(onError),
                                    [](api::Statistics answer) { return answer.statistics.at(0).value; }));
}

void HttpBackendClient::getLeaderboard(const std::string& statistic, int start, int max,
                                       OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) {
    if (!loggedIn()) return refuse("GetLeaderboard", std::move(onError));
    // Only the name needs encoding: "high score" from 0 with at most 10 gives
    // "/v1/leaderboards/high%20score?start=0&max=10".
    const std::string path = "/v1/leaderboards/" + encodePathSegment(statistic) +
                             "?start=" + std::to_string(start) + "&max=" + std::to_string(max);
    submit({"GetLeaderboard", "GET", path, "", {}},
           handler<api::LeaderboardPage>("GetLeaderboard", std::move(onResult), std::move(onError),
                                         [](api::LeaderboardPage page) { return std::move(page.entries); }));
}

void HttpBackendClient::getLeaderboardAroundMe(const std::string& statistic, int max,
                                               OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) {
    if (!loggedIn()) return refuse("GetLeaderboardAroundPlayer", std::move(onError));
    // No player id is sent, so the ticket in the authorization is all that tells whose
    // surroundings are wanted.
    const std::string path =
        "/v1/leaderboards/" + encodePathSegment(statistic) + "/around-me?max=" + std::to_string(max);
    submit({"GetLeaderboardAroundPlayer", "GET", path, "", {}},
           handler<api::LeaderboardPage>("GetLeaderboardAroundPlayer", std::move(onResult), std::move(onError),
                                         [](api::LeaderboardPage page) { return std::move(page.entries); }));
}

void HttpBackendClient::getInventory(OnResult<Inventory> onResult, OnError onError) {
    if (!loggedIn()) return refuse("GetUserInventory", std::move(onError));
    // The model type is also what the caller gets, so std::identity passes it through unchanged.
    submit({"GetUserInventory", "GET", "/v1/players/me/inventory", "", {}},
           handler<Inventory>("GetUserInventory", std::move(onResult), std::move(onError), std::identity{}));
}

void HttpBackendClient::addCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                                    OnError onError) {
    if (!loggedIn()) return refuse("AddUserVirtualCurrency", std::move(onError));
    submit({"AddUserVirtualCurrency", "POST", "/v1/players/me/currency/" + encodePathSegment(code) + "/add",
            api::toJson(api::CurrencyAmount{amount}), {}},
           handler<CurrencyChange>("AddUserVirtualCurrency", std::move(onResult), std::move(onError), std::identity{}));
}

void HttpBackendClient::subtractCurrency(const std::string& code, std::int32_t amount,
                                         OnResult<CurrencyChange> onResult, OnError onError) {
    if (!loggedIn()) return refuse("SubtractUserVirtualCurrency", std::move(onError));
    // The amount is sent as given, with no change of sign; the end of the path is what sets this
    // apart from addCurrency().
    submit({"SubtractUserVirtualCurrency", "POST",
            "/v1/players/me/currency/" + encodePathSegment(code) + "/subtract", api::toJson(api::CurrencyAmount{amount}), {}},
           handler<CurrencyChange>("SubtractUserVirtualCurrency", std::move(onResult), std::move(onError),
                                   std::identity{}));
}

void HttpBackendClient::requestGame(const std::string& statistic, bool largerStart, OnResult<IssuedGame> onResult,
                                    OnError onError) {
    if (!loggedIn()) return refuse("StartVerifiedGame", std::move(onError));
    // The statistic travels in the JSON body here, so it needs no path encoding.
    submit({"StartVerifiedGame", "POST", "/v1/games", api::toJson(api::GameRequest{statistic, largerStart}), {}},
           handler<IssuedGame>("StartVerifiedGame", std::move(onResult), std::move(onError), std::identity{}));
}

// The game's id is the key: the one result of a game is never applied twice.
void HttpBackendClient::postGameResult(const std::string& gameId, const std::string& transcript, std::int32_t score,
                                       OnResult<VerifiedResult> onResult, OnError onError) {
    if (!loggedIn()) return refuse("PostVerifiedResult", std::move(onError));
    // Posting game "g7" again sends the key "result-g7" again, even if the transcript or score
    // differs.
    submit({"PostVerifiedResult", "POST", "/v1/games/" + encodePathSegment(gameId) + "/result",
            api::toJson(api::GameResult{transcript, score}), {}, "result-" + gameId},
           handler<VerifiedResult>("PostVerifiedResult", std::move(onResult), std::move(onError), std::identity{}));
}

void HttpBackendClient::getGameReplay(const std::string& gameId, OnResult<GameReplay> onResult, OnError onError) {
    if (!loggedIn()) return refuse("GetGameReplay", std::move(onError));
    submit({"GetGameReplay", "GET", "/v1/games/" + encodePathSegment(gameId) + "/replay", "", {}},
           handler<GameReplay>("GetGameReplay", std::move(onResult), std::move(onError), std::identity{}));
}

}  // namespace bp
