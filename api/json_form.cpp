// JSON forms of the API bodies on nlohmann::json; leaderboard pages are written directly.
#include "api/json_form.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace bp::api {

namespace {

using nlohmann::json;

// Invalid UTF-8 in a string (a detail quoting the client) is replaced, never thrown on.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Appends text as a quoted JSON string. Bytes from 0x80 up are copied unchanged, so the text must
// already be valid UTF-8; the replacement done by dump does not apply here.
void appendJsonString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE3 is negative and would pass for a control
        // character in the comparison below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            out += {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

json statisticsArray(const Statistics& body) {
    // Starting from an explicit array makes an empty list come out as [] instead of null.
    json list = json::array();
    // Braces that hold only pairs starting with a string become a JSON object in nlohmann::json,
    // not a nested array.
    for (const auto& s : body.statistics) list.push_back({{"name", s.name}, {"value", s.value}});
    return list;
}

// A field of the right JSON type whose text is not of its form.
struct MalformedField {};

// Reads a body with `read`, which throws on a missing field or a wrong type.
template <class Body, class Read>
std::optional<Body> parsed(std::string_view text, Read read) {
    // With exceptions turned off, a syntax error gives a discarded value. That is not an object
    // either, so the next check rejects broken text, arrays and bare numbers alike.
    const json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (!value.is_object()) return std::nullopt;
    try {
        // A missing field or a wrong type throws a json::exception and a badly formed seed throws
        // MalformedField; both become nullopt. Other exceptions, such as a failed allocation, pass
        // through to the caller.
        return read(value);
    } catch (const json::exception&) {
        return std::nullopt;
    } catch (const MalformedField&) {
        return std::nullopt;
    }
}

// The seed must be a JSON string: a number there makes get throw, and a text such as "007" fails
// the decimal check. This must be called from inside a reader given to parsed, which catches both
// cases.
std::uint64_t seedField(const json& body) {
    const auto seed = parseDecimalUint64(body.at("seed").get<std::string>());
    if (!seed) throw MalformedField{};
    return *seed;
}

}  // namespace

// nlohmann::json keeps object keys sorted, so the text has create_account before custom_id
// whatever the order written here.
std::string toJson(const LoginRequest& body) {
    return dump({{"custom_id", body.customId}, {"create_account", body.createAccount}});
}

std::string toJson(const LoginAnswer& body) {
    return dump({{"player_id", body.playerId}, {"session_ticket", body.sessionTicket}, {"newly_created", body.newlyCreated}});
}

std::string toJson(const DisplayName& body) { return dump({{"display_name", body.displayName}}); }

std::string toJson(const Language& body) { return dump({{"language", body.language}}); }

std::string toJson(const Statistics& body) { return dump({{"statistics", statisticsArray(body)}}); }

// Builds the text by hand in a fixed key order. A field added here needs its own comma and, if it
// is text, appendJsonString.
std::string toJson(const LeaderboardPage& body) {
    std::string out = R"({"entries":[)";
    // A size estimate that saves regrowth: 100 entries reserve 16064 bytes. Longer names are still
    // written in full, at the cost of a reallocation.
    out.reserve(64 + body.entries.size() * 160);
    for (std::size_t i = 0; i < body.entries.size(); ++i) {
        const auto& e = body.entries[i];
        // The comma goes before each entry except the first, so an empty page gives a plain [].
        if (i) out.push_back(',');
        out += R"({"position":)" + std::to_string(e.position) + R"(,"player_id":)";
        appendJsonString(out, e.playerId);
        out += R"(,"display_name":)";
        appendJsonString(out, e.displayName);
        out += R"(,"value":)" + std::to_string(e.value) + R"(,"verified":)" + (e.verified ? "true" : "false");
        // The reader asks for game_id on the same condition, so the two must change together.
        if (e.verified) {
            out += R"(,"game_id":)";
            appendJsonString(out, e.gameId);
        }
        out += "}";
    }
    out += "]}";
    return out;
}

std::string toJson(const Inventory& body) {
    // Created as an object so that no currencies gives {} instead of null. A code listed twice
    // keeps its last balance.
    json balances = json::object();
    for (const auto& [code, balance] : body.currencies) balances[code] = balance;
    return dump({{"items", json::array()}, {"virtual_currency", std::move(balances)}});
}

std::string toJson(const CurrencyAmount& body) { return dump({{"amount", body.amount}}); }

std::string toJson(const CurrencyChange& body) {
    return dump({{"currency", body.currency}, {"balance", body.balance}, {"change", body.change}});
}

std::string toJson(const GameRequest& body) {
    return dump({{"statistic", body.statistic}, {"larger_start", body.largerStart}});
}

std::string toJson(const IssuedGame& body) {
    // The seed goes out as text because many JSON readers hold numbers as doubles, which are exact
    // only up to 2^53: 9007199254740993 would come back as 9007199254740992.
    return dump({{"game_id", body.gameId},
                 {"seed", std::to_string(body.seed)},
                 {"rules_version", body.rulesVersion},
                 {"expires_at", body.expiresAt}});
}

std::string toJson(const GameResult& body) { return dump({{"transcript", body.transcript}, {"score", body.score}}); }

std::string toJson(const VerifiedResult& body) {
    // The vector is wrapped in a Statistics so that both bodies share one form for their list.
    return dump({{"score", body.score}, {"verified", body.verified}, {"statistics", statisticsArray({body.statistics})}});
}

std::string toJson(const GameReplay& body) {
    return dump({{"game_id", body.gameId},
                 {"seed", std::to_string(body.seed)},
                 {"rules_version", body.rulesVersion},
                 {"larger_start", body.largerStart},
                 {"transcript", body.transcript},
                 {"score", body.score},
                 {"player_id", body.playerId},
                 {"display_name", body.displayName}});
}

std::string toJson(const Error& error) {
    // An error without details still sends an empty list, so the key is present in each error
    // body.
    return dump({{"error", {{"code", error.code}, {"message", error.message}, {"details", error.details}}}});
}

template <>
std::optional<LoginAnswer> fromJson(std::string_view text) {
    return parsed<LoginAnswer>(text, [](const json& v) {
        // Fields are looked up by name with at, so extra fields are ignored while a missing one
        // throws and makes the whole result nullopt.
        return LoginAnswer{v.at("player_id").get<std::string>(), v.at("session_ticket").get<std::string>(),
                           v.at("newly_created").get<bool>()};
    });
}

template <>
std::optional<DisplayName> fromJson(std::string_view text) {
    return parsed<DisplayName>(text, [](const json& v) { return DisplayName{v.at("display_name").get<std::string>()}; });
}

template <>
std::optional<Language> fromJson(std::string_view text) {
    return parsed<Language>(text, [](const json& v) { return Language{v.at("language").get<std::string>()}; });
}

template <>
std::optional<Statistics> fromJson(std::string_view text) {
    return parsed<Statistics>(text, [](const json& v) {
        Statistics body;
        // One entry with a missing or mistyped field throws out of the loop, so the caller gets no
        // partial list.
        for (const auto& s : v.at("statistics"))
            body.statistics.push_back({s.at("name").get<std::string>(), s.at("value").get<std::int32_t>()});
        return body;
    });
}

template <>
std::optional<LeaderboardPage> fromJson(std::string_view text) {
    return parsed<LeaderboardPage>(text, [](const json& v) {
        LeaderboardPage page;
        for (const auto& e : v.at("entries")) {
            // A server without verified games sends neither field.
            const bool verified = e.value("verified", false);
            // Once verified is true, game_id is required and its absence rejects the whole page.
            // Otherwise gameId stays empty, even if the entry carries one.
            page.entries.push_back({e.at("position").get<std::int64_t>(), e.at("player_id").get<std::string>(),
                                    e.at("display_name").get<std::string>(), e.at("value").get<std::int32_t>(),
                                    verified, verified ? e.at("game_id").get<std::string>() : std::string()});
        }
        return page;
    });
}

template <>
std::optional<IssuedGame> fromJson(std::string_view text) {
    return parsed<IssuedGame>(text, [](const json& v) {
        return IssuedGame{v.at("game_id").get<std::string>(), seedField(v), v.at("rules_version").get<int>(),
                          v.at("expires_at").get<std::string>()};
    });
}

template <>
std::optional<VerifiedResult> fromJson(std::string_view text) {
    return parsed<VerifiedResult>(text, [](const json& v) {
        // The list starts empty and is filled below; the braces follow the member order of
        // VerifiedResult.
        VerifiedResult body{v.at("score").get<std::int32_t>(), v.at("verified").get<bool>(), {}};
        for (const auto& s : v.at("statistics"))
            body.statistics.push_back({s.at("name").get<std::string>(), s.at("value").get<std::int32_t>()});
        return body;
    });
}

template <>
std::optional<GameReplay> fromJson(std::string_view text) {
    return parsed<GameReplay>(text, [](const json& v) {
        // The values are matched to members by position, so this order must follow the declaration
        // of GameReplay. Two swapped strings would still compile.
        return GameReplay{v.at("game_id").get<std::string>(), seedField(v),
                          v.at("rules_version").get<int>(),    v.at("larger_start").get<bool>(),
                          v.at("transcript").get<std::string>(), v.at("score").get<std::int32_t>(),
                          v.at("player_id").get<std::string>(),  v.at("display_name").get<std::string>()};
    });
}

template <>
std::optional<Inventory> fromJson(std::string_view text) {
    return parsed<Inventory>(text, [](const json& v) {
        Inventory inventory;
        // Currency codes are the keys of the object, so any code is accepted as long as its
        // balance is a number. The items list is not read.
        for (const auto& [code, balance] : v.at("virtual_currency").items())
            inventory.currencies.emplace_back(code, balance.get<std::int32_t>());
        return inventory;
    });
}

template <>
std::optional<CurrencyChange> fromJson(std::string_view text) {
    return parsed<CurrencyChange>(text, [](const json& v) {
        return CurrencyChange{v.at("currency").get<std::string>(), v.at("balance").get<std::int32_t>(),
                              v.at("change").get<std::int32_t>()};
    });
}

std::optional<std::uint64_t> parseDecimalUint64(std::string_view text) {
    // The largest uint64, 18446744073709551615, has 20 digits, so longer text cannot fit. "0" is
    // accepted but "00" and "07" are not, which leaves one spelling per value.
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, as unsigned overflow would wrap silently. At
        // 1844674407370955161 a next digit of 5 still passes, while 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Only the code is required. A missing message becomes empty, and details that are not a list, or
// entries that are not strings, are skipped without losing the error.
std::optional<Error> errorFromJson(std::string_view text, int status) {
    return parsed<Error>(text, [status](const json& v) {
        const json& e = v.at("error");
        Error error{status, e.at("code").get<std::string>(), e.value("message", ""), {}};
        // The contains test must come first, because operator[] on a const json value requires the
        // key to exist.
        if (e.contains("details") && e["details"].is_array())
            for (const auto& detail : e["details"])
                if (detail.is_string()) error.details.push_back(detail.get<std::string>());
        return error;
    });
}

}  // namespace bp::api
