// bobblepip-games: prepares verified-result posts for the benchmark. Logs in players on a
// running server, has each issue games (POST /v1/games), plays every game on its seed with the
// simulator's greedy player and writes one line per game: "TICKET GAME_ID BODY", the body being
// what POST /v1/games/{id}/result takes. Prints the games' mean moves and transcript length.
#include <CLI/CLI.hpp>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/json_form.h"
#include "tools/sim/simulation.h"

namespace {

using nlohmann::json;

struct Prepared {
    std::string line;
    int moves = 0;
    std::size_t transcriptChars = 0;
};

std::string login(httplib::Client& http, const std::string& customId) {
    const auto answer = http.Post("/v1/auth/custom-id", json({{"custom_id", customId}, {"create_account", true}}).dump(),
                                  "application/json");
    if (!answer || answer->status != 200) throw std::runtime_error("login failed for " + customId);
    return json::parse(answer->body)["session_ticket"];
}

// One player's games, issued and played.
std::vector<Prepared> preparePlayer(int port, int player, int games) {
    httplib::Client http("127.0.0.1", port);
    const std::string ticket = login(http, "bench-verified-" + std::to_string(player));
    const httplib::Headers auth{{"Authorization", "Bearer " + ticket}};
    std::vector<Prepared> prepared;
    for (int g = 0; g < games; ++g) {
        const auto answer = http.Post("/v1/games", auth, R"({"statistic":"Mobile_Ranking","larger_start":false})",
                                      "application/json");
        if (!answer || answer->status != 201) throw std::runtime_error("a game was not issued");
        const auto issued = bp::api::fromJson<bp::api::IssuedGame>(answer->body);
        if (!issued) throw std::runtime_error("a game's answer could not be read");
        bp::sim::FlickPolicy policy(bp::sim::Policy::Greedy, issued->seed);
        bp::rules::Engine engine(issued->seed);
        engine.apply(bp::rules::Event::start(false));
        const bp::sim::PlayedGame played = bp::sim::playToTheEnd(engine, policy, 100000);
        const std::string body = bp::api::toJson(bp::api::GameResult{engine.transcript(), engine.game().score()});
        prepared.push_back({ticket + " " + issued->gameId + " " + body, played.moves + 1, engine.transcript().size()});
    }
    return prepared;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bobblepip-games: issues and plays verified games for the result benchmark"};
    int port = 0, players = 64, games = 100, threads = 8;
    std::string out;
    app.add_option("--port", port, "the server's port on 127.0.0.1")->required();
    app.add_option("--players", players, "players that post")->capture_default_str();
    app.add_option("--games", games, "games per player")->capture_default_str();
    app.add_option("--threads", threads, "players prepared at once")->capture_default_str();
    app.add_option("--out", out, "file of prepared posts")->required();
    CLI11_PARSE(app, argc, argv);

    std::vector<std::vector<Prepared>> byPlayer(static_cast<std::size_t>(players));
    std::atomic<int> next{0};
    std::mutex failure;
    std::string problem;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int player = next++; player < players; player = next++) {
                try {
                    byPlayer[static_cast<std::size_t>(player)] = preparePlayer(port, player, games);
                } catch (const std::exception& e) {
                    std::lock_guard lock(failure);
                    problem = e.what();
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    if (!problem.empty()) {
        std::fprintf(stderr, "bobblepip-games: %s\n", problem.c_str());
        return 1;
    }
    // Interleaved by player, so each wrk thread's share spreads over all players.
    std::ofstream file(out);
    long long moves = 0, chars = 0, count = 0;
    for (int g = 0; g < games; ++g) {
        for (const auto& prepared : byPlayer) {
            const Prepared& p = prepared[static_cast<std::size_t>(g)];
            file << p.line << '\n';
            moves += p.moves;
            chars += static_cast<long long>(p.transcriptChars);
            ++count;
        }
    }
    std::printf("%lld games, %.1f moves and %.1f transcript characters each on average\n", count,
                static_cast<double>(moves) / static_cast<double>(count), static_cast<double>(chars) / static_cast<double>(count));
    return 0;
}
