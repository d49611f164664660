// bobblepip-seed: fills a database with many players and random scores through the storage
// layer's bulk load. Player i logs in with the custom ID "seed-<i>". No server may serve the
// database while it runs.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <future>

#include "platform/random.h"
#include "server/core/crypto.h"
#include "server/core/secret.h"
#include "server/service/deployment_secret.h"
#include "server/storage/open_storage.h"

namespace {

using namespace bp::server;

// Players first to first + count - 1, with random public IDs and scores from `random`.
std::vector<ImportedPlayer> makePlayers(const Credentials& credentials, bp::SeededRandom& random, int first, int count,
                                        int maxScore) {
    constexpr std::size_t kPublicIdBytes = 16;
    const std::string ids = secureRandomBytes(kPublicIdBytes * static_cast<std::size_t>(count));
    std::vector<ImportedPlayer> players;
    players.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(first + i);
        players.push_back({toHex(std::string_view(ids).substr(static_cast<std::size_t>(i) * kPublicIdBytes, kPublicIdBytes)),
                           credentials.customIdHash("seed-" + number), "Player" + number + "\u3000\u3000",
                           random.range(0, maxScore)});
    }
    return players;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bobblepip-seed: adds players with random scores for benchmarks (no server may serve the database meanwhile)"};
    std::string database;
    std::string secretFile;
    std::string statistic = "Mobile_Ranking";
    int players = 1'000'000;
    int batch = 100'000;
    int maxScore = 100'000'000;
    std::uint64_t seed = 1;
    app.add_option("--db", database, "sqlite:PATH or postgresql://...")->required();
    app.add_option("--secret-file", secretFile, "the server's secret file (custom-ID hashes depend on it)")->required();
    app.add_option("--players", players, "players to add")->capture_default_str();
    app.add_option("--batch", batch, "players per transaction")->check(CLI::Range(1, 10'000'000))->capture_default_str();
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
    const bp::UtcTime now = bp::SystemClock().nowUtc();
    // The hashes must be the ones the server computes for this database and secret.
    const auto keys = establishSecret(*storage, {*secret, std::nullopt}, now, error);
    if (!keys) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const Credentials credentials(*keys);
    bp::SeededRandom random(seed);
    const auto started = std::chrono::steady_clock::now();
    // The next batch is made while the storage loads the current one.
    int made = 0;
    const auto makeNext = [&] {
        const int count = std::min(batch, players - made);
        const int first = made;
        made += count;
        return std::async(std::launch::async, [&, first, count] { return makePlayers(credentials, random, first, count, maxScore); });
    };
    auto next = makeNext();
    storage->importPlayers(
        [&] {
            auto ready = next.get();
            if (!ready.empty()) next = makeNext();
            return ready;
        },
        statistic, now);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("seeded %d players in %.1f s (%.0f players/s)\n", players, seconds, players / seconds);
    return 0;
}
