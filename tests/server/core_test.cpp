// Pure building blocks: UTF-8 and name rules, strict JSON numbers, encodings, settings,
// secrets, aggregation and balance rules.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/core/config.h"
#include "server/core/crypto.h"
#include "server/core/json_input.h"
#include "server/core/rules.h"
#include "server/core/secret.h"
#include "content/utf8.h"
#include "content/display_name.h"

namespace bp::server {
namespace {

// Calls the core functions directly, without a server or a database, and compares the results with
// fixed expectations, often from a table of inputs. Functions that can refuse return an empty
// optional or a result that is not ok(); for names and secrets it is the reverse, and a present
// value is the problem found. Apart from the test that generates a secret, whose steps share one
// file and must keep their order, the tests share no state.
TEST(Utf8, StrictDecodingRefusesMalformedSequences) {
    // The refused cases break UTF-8 in different ways: more bytes than a character needs, a
    // surrogate, a sequence cut short, a continuation byte without a start. F4 90 80 80 would give
    // U+110000, one past the last code point.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plain", true},           {"\xE3\x80\x80", true},      {"\xF0\x9F\x90\xB1", true},
        {"\xC0\xAF", false},       {"\xE0\x80\xAF", false},     {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false}, {"\xE3\x80", false},        {"\x80", false},
        {"\xFF", false},           {"a\xC3", false}};
    for (const auto& [text, valid] : cases) EXPECT_EQ(content::decodeUtf8(text).has_value(), valid) << text;
}

TEST(DisplayName, RulesMatchTheApi) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Bob\u3000\u3000", true},          {std::string(25, 'a'), true},
        {std::string(26, 'a'), false},      {"ねこねこねこねこねこねこねこねこねこねこねこねこね", true},
        {"", false},                        {"\u3000\u3000", false},
        {" \t\u00A0\u2003", false},         {"a\u0007", false},
        {"a\u007F", false},                 {"a\u009F", false},
        {"a\u202Ab", false},                {"a\u2069b", false},
        {"a\u200Fb", true},                 {"\xFF", false}};
    for (const auto& [name, ok] : cases) EXPECT_EQ(!content::displayNameProblem(name).has_value(), ok) << name;
}

TEST(DisplayName, NamesOfCharactersThatDrawNothingAreEmpty) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"\u200B", false},                      // zero width space
        {"\uFEFF", false},                      // zero width no-break space (byte order mark)
        {"\u3164\u3164", false},                // Hangul filler
        {"\u115F\u1160", false},                // Hangul choseong and jungseong fillers
        {"\uFFA0", false},                      // halfwidth Hangul filler
        {"\u2800\u2800\u2800", false},          // Braille pattern blank
        {"\u00AD\u034F\u061C", false},          // soft hyphen, grapheme joiner, Arabic letter mark
        {"\u180E\u2060\u2064", false},          // Mongolian vowel separator, word joiner, invisible plus
        {"\uFE0F\U000E0041\U000E007F", false},  // variation selector and tag characters
        {"\U0001D173\U0001BCA0", false},         // musical and shorthand format controls
        {"\u3000\u200B\u3000", false},          // with white space around
        {"\u200D\u200C", false},                // joiners alone
        {"\u3164A", true},                       // a visible letter is enough
        {"\u2801", true},                        // a Braille pattern with a dot draws
        {"\U0001F431\uFE0F", true},             // an emoji with its presentation selector
        {"\uD55C\u3000\u3000", true}};          // a Hangul syllable and the game's two spaces
    for (const auto& [name, ok] : cases) EXPECT_EQ(!content::displayNameProblem(name).has_value(), ok) << name;
}

TEST(JsonInput, Int32AcceptsOnlyIntegerLiteralsInRange) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"5", 5},           {"-0", 0},          {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", {}}, {"-2147483649", {}}, {"5.0", {}},               {"1e9", {}},
        {"\"5\"", {}},      {"true", {}},       {"null", {}},              {"18446744073709551616", {}}};
    // asInt32 sees the parsed value, not the text, so the verdict rests on the number type the
    // parser chose: 5.0 and 1e9 become floating point and are refused although their values would
    // fit.
    for (const auto& [text, expected] : cases) EXPECT_EQ(asInt32(nlohmann::json::parse(text)), expected) << text;
}

TEST(JsonInput, QueryIntegersAreDigitsOnly) {
    EXPECT_EQ(parseQueryInt32("42"), 42);
    EXPECT_EQ(parseQueryInt32("-1"), -1);
    for (const char* bad : {"", "+1", " 1", "1 ", "1.0", "0x10", "99999999999", "1e3"})
        EXPECT_FALSE(parseQueryInt32(bad).has_value()) << bad;
}

TEST(JsonInput, BodiesMustBeObjectsOfValidJson) {
    EXPECT_TRUE(parseObjectBody(R"({"a": 1})").ok());
    for (const std::string bad : {"", "[]", "5", "{", "{\"a\": \"\xFF\"}", R"({"a": "\ud800"})", "{\"a\":1} x"})
        EXPECT_FALSE(parseObjectBody(bad).ok()) << bad;
    // Well-formed, but nested 5000 deep. An array is refused in any case, so what this adds is
    // that the call returns instead of running out of stack.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    EXPECT_FALSE(parseObjectBody(deep).ok());
}

TEST(Base64Url, RoundTripsAndRefusesForeignCharacters) {
    for (std::size_t n = 0; n < 40; ++n) {
        const std::string bytes = secureRandomBytes(n);
        EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
    }
    // A alone carries 6 bits, too few for a byte. AB carries 12: eight make the byte and the other
    // four are 0001, where an encoder leaves zeros, so accepting it would give one byte two
    // spellings.
    for (const char* bad : {"A", "ab+c", "ab/c", "ab=c", "AB", "ab c"}) EXPECT_FALSE(base64UrlDecode(bad).has_value()) << bad;
}

TEST(Settings, DefaultsServeTheGame) {
    const ServiceSettings settings;
    ASSERT_NE(settings.statistic("Mobile_Ranking"), nullptr);
    EXPECT_EQ(settings.statistic("Mobile_Ranking")->aggregation, Aggregation::Max);
    ASSERT_NE(settings.currency("GG"), nullptr);
    EXPECT_EQ(settings.currency("GG")->start, 0);
    EXPECT_EQ(settings.currency("GG")->maximum, 2147483647);
    EXPECT_EQ(settings.ticketLifetime, std::chrono::hours(24));
    EXPECT_EQ(settings.rateLimit.accountsPerClientPerMinute, 30);
    EXPECT_EQ(settings.rateLimit.perClientPerMinute, 60'000);
    EXPECT_EQ(settings.rateLimit.perPlayerPerMinute, 300);
    EXPECT_TRUE(settings.trustedProxies.empty());
}

TEST(Settings, FileReplacesOnlyWhatItNames) {
    std::string error;
    const auto settings = parseSettings(
        R"({"statistics": [{"name": "Weekly", "aggregation": "sum"}], "ticket_lifetime_seconds": 60,
            "rate_limit": {"per_player_per_minute": 7, "accounts_per_client_per_minute": 0},
            "trusted_proxies": ["10.0.0.0/8", "::1"]})",
        error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->statistic("Weekly")->aggregation, Aggregation::Sum);
    EXPECT_EQ(settings->statistic("Mobile_Ranking"), nullptr);
    EXPECT_NE(settings->currency("GG"), nullptr);
    EXPECT_EQ(settings->ticketLifetime, std::chrono::seconds(60));
    EXPECT_EQ(settings->rateLimit.perPlayerPerMinute, 7);
    EXPECT_EQ(settings->rateLimit.accountsPerClientPerMinute, 0);
    EXPECT_EQ(settings->rateLimit.perClientPerMinute, 60'000);
    ASSERT_EQ(settings->trustedProxies.size(), 2u);
    EXPECT_TRUE(settings->trustedProxies[0].contains(*parseIpAddress("10.20.30.40")));
    EXPECT_TRUE(settings->trustedProxies[1].contains(*parseIpAddress("::1")));
    // Settings files of older versions switch every limit off with "enabled": false.
    const auto old = parseSettings(R"({"rate_limit": {"enabled": false, "per_client_per_minute": 600}})", error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(old->rateLimit.perClientPerMinute, 0);
    EXPECT_EQ(old->rateLimit.perPlayerPerMinute, 0);
    EXPECT_EQ(old->rateLimit.accountsPerClientPerMinute, 0);
}

TEST(Settings, RefusesInvalidFiles) {
    for (const std::string bad : {"[]", "{", R"({"statistics": []})", R"({"statistics": [{"name": "a b"}]})",
                                  R"({"statistics": [{"name": "X", "aggregation": "avg"}]})",
                                  R"({"statistics": [{"name": "X"}, {"name": "X"}]})",
                                  R"({"currencies": [{"code": "GG", "start": 10, "max": 5}]})",
                                  R"({"currencies": [{"code": "GG", "max": 1e3}]})", R"({"ticket_lifetime_seconds": 0})",
                                  R"({"rate_limit": {"enabled": "yes"}})", R"({"rate_limit": {"per_client_per_minute": -1}})",
                                  R"({"rate_limit": {"per_player_per_minute": 1.5}})", R"({"trusted_proxies": "10.0.0.1"})",
                                  R"({"trusted_proxies": ["10.0.0.0/33"]})", R"({"trusted_proxies": ["proxy.example"]})"}) {
        std::string error;
        EXPECT_FALSE(parseSettings(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Settings, VerifiedGamesBoundTheirRefusalsAndOpenGamesAndCheckThePlayingTime) {
    std::string error;
    const auto defaults = parseSettings("{}", error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->verifiedGames.refusedResultsPerGame, 3);
    EXPECT_EQ(defaults->verifiedGames.openGamesPerPlayer, 8);
    EXPECT_TRUE(defaults->verifiedGames.checkPlayingTime);
    const auto set = parseSettings(
        R"({"verified_games": {"refused_results_per_game": 1, "open_games_per_player": 4000, "check_playing_time": false}})",
        error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->verifiedGames.refusedResultsPerGame, 1);
    EXPECT_EQ(set->verifiedGames.openGamesPerPlayer, 4000);
    EXPECT_FALSE(set->verifiedGames.checkPlayingTime);
    for (const std::string bad : {R"({"verified_games": 3})", R"({"verified_games": {"refused_results_per_game": 0}})",
                                  R"({"verified_games": {"open_games_per_player": -1}})",
                                  R"({"verified_games": {"check_playing_time": "no"}})"}) {
        EXPECT_FALSE(parseSettings(bad, error)) << bad;
    }
}

TEST(Secret, RefusesEmptyShortRepeatedAndWellKnownValues) {
    for (const std::string& bad : std::vector<std::string>{"", "short", std::string(40, 'x'), "changeme-changeme", "password1234567890",
                                  "my-secret-value-1"})
        EXPECT_TRUE(secretProblem(bad).has_value()) << bad;
    // 32 random bytes are 256 bits, which at 6 bits a character make 43 characters.
    EXPECT_FALSE(secretProblem(base64UrlEncode(secureRandomBytes(32))).has_value());
}

TEST(Secret, GeneratedOnceIntoThePrivateDataDirectory) {
    // The random suffix names a directory that does not exist yet, so the first call has to create
    // it along with the file.
    const auto dir = std::filesystem::temp_directory_path() / ("bobblepip-secret-" + toHex(secureRandomBytes(4)));
    std::string error;
    const auto first = loadOrCreateSecret({std::nullopt, std::nullopt, dir}, error);
    ASSERT_TRUE(first) << error;
    struct stat info {};
    ASSERT_EQ(::stat((dir / kGeneratedSecretFile).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(loadOrCreateSecret({std::nullopt, std::nullopt, dir}, error), first);
    // A given secret wins over the generated one already in the directory, and a bad one is an
    // error, not a reason to fall back.
    EXPECT_EQ(loadOrCreateSecret({std::nullopt, "an-operator-secret-value-8d1f", dir}, error), "an-operator-secret-value-8d1f");
    EXPECT_FALSE(loadOrCreateSecret({std::nullopt, "changeme", dir}, error));
    EXPECT_EQ(error.find("changeme"), std::string::npos);
    ::chmod((dir / kGeneratedSecretFile).c_str(), 0644);
    // The file that was accepted with mode 0600 is refused once group and others may read it.
    EXPECT_FALSE(loadOrCreateSecret({dir / kGeneratedSecretFile, std::nullopt, dir}, error));
    std::filesystem::remove_all(dir);
}

TEST(Rules, AggregationsFollowTheirNames) {
    struct Case {
        Aggregation aggregation;
        std::optional<std::int32_t> current;
        std::int32_t incoming;
        std::int32_t stored;
    };
    // With no earlier value the incoming one is stored as it is, so a first score of -5 does not
    // lose to 0. Sums stop at the 32-bit ends: 2147483640 + 100 gives 2147483647 instead of
    // wrapping.
    const std::vector<Case> cases = {
        {Aggregation::Max, std::nullopt, -5, -5},      {Aggregation::Max, 10, 5, 10},
        {Aggregation::Max, 10, 15, 15},                {Aggregation::Last, 10, 5, 5},
        {Aggregation::Sum, 10, 5, 15},                 {Aggregation::Sum, 2147483640, 100, 2147483647},
        {Aggregation::Sum, -2147483640, -100, -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(aggregate(c.aggregation, c.current, c.incoming), c.stored);
}

TEST(Rules, BalancesStayBetweenZeroAndTheMaximum) {
    using K = CurrencyOutcomeKind;
    struct Case {
        std::int32_t balance;
        CurrencyDirection direction;
        std::int32_t amount;
        std::int32_t maximum;
        K kind;
        std::int32_t after;
    };
    // A change applies in full or not at all: 95 + 5 reaches the maximum of 100, while 96 + 5
    // would be 101 and leaves 96. 2147483647 twice is more than an int32 holds, so the limit check
    // must not overflow.
    const std::vector<Case> cases = {
        {0, CurrencyDirection::Add, 5, 100, K::Applied, 5},
        {95, CurrencyDirection::Add, 5, 100, K::Applied, 100},
        {96, CurrencyDirection::Add, 5, 100, K::BalanceLimit, 96},
        {2147483647, CurrencyDirection::Add, 2147483647, 2147483647, K::BalanceLimit, 2147483647},
        {5, CurrencyDirection::Subtract, 5, 100, K::Applied, 0},
        {4, CurrencyDirection::Subtract, 5, 100, K::InsufficientFunds, 4}};
    for (const auto& c : cases) {
        const auto outcome = applyCurrencyChange(c.balance, c.direction, c.amount, c.maximum);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.balance, c.after);
        // The change is the amount without a sign, for a subtraction too, and 0 when refused.
        EXPECT_EQ(outcome.change, c.kind == K::Applied ? c.amount : 0);
    }
}

}  // namespace
}  // namespace bp::server
