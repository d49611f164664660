// bobblepip-seed: fills a database with many players and random scores through the storage
// layer, in large transactions. Player i logs in with the custom ID "seed-<i>".
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>

#include "platform/random.h"
#include "server/core/crypto.h"
#include "server/core/secret.h"
#include "server/service/credentials.h"
#include "server/storage/open_storage.h"

int main(int argc, char** argv) {
    using namespace bp::server;
    CLI::App app{"bobblepip-seed: adds players with random scores for benchmarks"};
    std::string database;
    std::string secretFile;
    std::string statistic = "Mobile_Ranking";
    int players = 1'000'000;
    int batch = 10'000;
    int maxScore = 100'000'000;
    std::uint64_t seed = 1;
    app.add_option("--db", database, "sqlite:PATH or postgresql://...")->required();
    app.add_option("--secret-file", secretFile, "the server's secret file (custom-ID hashes depend on it)")->required();
    app.add_option("--players", players, "players to add")->capture_default_str();
    app.add_option("--batch", batch, "players per transaction")->capture_default_str();
    app.add_option("--max-score", maxScore, "scores are uniform in [0, max-score)")->capture_default_str();
    app.add_option("--statistic", statistic, "statistic to fill")->capture_default_str();
    app.add_option("--seed", seed, "random seed")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    std::string error;
    const auto secret = loadOrCreateSecret({secretFile, std::nullopt, {}}, error);
    if (!secret) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    auto storage = openStorage(database, {2, std::chrono::seconds(600)}, error);
    if (!storage) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const Credentials credentials(*secret);
    bp::SeededRandom random(seed);
    const auto started = std::chrono::steady_clock::now();
    const bp::UtcTime now = bp::SystemClock().nowUtc();
    for (int first = 0; first < players; first += batch) {
        std::vector<ImportedPlayer> rows;
        for (int i = first; i < std::min(players, first + batch); ++i) {
            rows.push_back({toHex(secureRandomBytes(16)), credentials.customIdHash("seed-" + std::to_string(i)),
                            "Player" + std::to_string(i) + "\u3000\u3000", random.range(0, maxScore)});
        }
        storage->importPlayers(rows, statistic, now);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("seeded %d players in %.1f s (%.0f players/s)\n", players, seconds, players / seconds);
    return 0;
}
