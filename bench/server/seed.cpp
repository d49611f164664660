// bobblepip-seed: fills a database with many players and random scores through the storage
// layer's bulk load. Player i logs in with the custom ID "seed-<i>" and is named "Player<i>".
// No server may serve the database while it runs.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/random/random.h"
#include "server/core/crypto.h"
#include "server/core/secret.h"
#include "server/service/deployment_secret.h"
#include "server/open_storage.h"

namespace {

using namespace bp::server;

using Digest = std::array<char, 32>;
using PublicId = std::array<unsigned char, 16>;

// Every player's custom-ID hash with its player number, in hash order, computed on all cores.
std::vector<std::pair<Digest, int>> hashesInOrder(const Credentials& credentials, int players) {
    std::vector<std::pair<Digest, int>> hashes(static_cast<std::size_t>(players));
    const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = w; i < players; i += workers) {
                const std::string hash = credentials.customIdHash("seed-" + std::to_string(i));
                auto& entry = hashes[static_cast<std::size_t>(i)];
                std::copy_n(hash.begin(), entry.first.size(), entry.first.begin());
                entry.second = i;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::sort(hashes.begin(), hashes.end());
    return hashes;
}

// Random public IDs in ascending order.
std::vector<PublicId> publicIdsInOrder(int players) {
    const std::string bytes = secureRandomBytes(sizeof(PublicId) * static_cast<std::size_t>(players));
    std::vector<PublicId> ids(static_cast<std::size_t>(players));
    for (std::size_t i = 0; i < ids.size(); ++i) std::memcpy(ids[i].data(), bytes.data() + i * sizeof(PublicId), sizeof(PublicId));
    std::sort(ids.begin(), ids.end());
    return ids;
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
    // Rows go in in the order of both unique keys, so the storage appends to their indexes
    // instead of writing all over them; the scores stay random.
    const auto hashes = hashesInOrder(credentials, players);
    const auto ids = publicIdsInOrder(players);
    std::size_t next = 0;
    storage->importPlayers(
        [&] {
            std::vector<ImportedPlayer> rows;
            for (; next < hashes.size() && rows.size() < static_cast<std::size_t>(batch); ++next) {
                const std::string number = std::to_string(hashes[next].second);
                rows.push_back({toHex(std::string_view(reinterpret_cast<const char*>(ids[next].data()), ids[next].size())),
                                std::string(hashes[next].first.data(), hashes[next].first.size()),
                                "Player" + number + "\u3000\u3000", random.range(0, maxScore)});
            }
            return rows;
        },
        statistic, now);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("seeded %d players in %.1f s (%.0f players/s)\n", players, seconds, players / seconds);
    return 0;
}
