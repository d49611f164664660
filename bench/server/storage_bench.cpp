// The service and its storage without HTTP: durable score posts from many threads, and
// around-me and the own place at the top, the middle and the end of a seeded board. The
// database is BENCH_DB (a URL; seed it with bobblepip-seed and BENCH_SECRET_FILE), or a fresh
// SQLite file; BENCH_PLAYERS (100000) is how many players it holds or gets.
#include <benchmark/benchmark.h>
#include <iostream>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "server/core/crypto.h"
#include "server/core/secret.h"
#include "server/service/deployment_secret.h"
#include "server/service/service.h"
#include "server/open_storage.h"
#include "server/prometheus_metrics.h"

namespace {

using namespace bp::server;

constexpr int kPosters = 64;

std::string environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

struct World {
    World() {
        const auto dir = std::filesystem::temp_directory_path() / ("bobblepip-storage-bench-" + std::to_string(getpid()));
        std::string url = environment("BENCH_DB", "");
        std::string secret = "storage-bench-secret-5c0ffee1d2";
        if (url.empty()) {
            std::filesystem::create_directories(dir);
            url = "sqlite:" + (dir / "bench.db").string();
        } else {
            std::string error;
            secret = loadOrCreateSecret({environment("BENCH_SECRET_FILE", ""), std::nullopt, {}}, error).value_or("");
            if (secret.empty()) throw std::runtime_error(error);
        }
        std::string error;
        storage = openStorage(url, {64, std::chrono::seconds(60), &registry}, error);
        if (!storage) throw std::runtime_error(error);
        auto keys = establishSecret(*storage, {secret, std::nullopt}, clock.nowUtc(), error);
        if (!keys) throw std::runtime_error(error);
        if (environment("BENCH_DB", "").empty()) seed(Credentials(*keys), static_cast<int>(players));
        // The bench's logins come from one address, far past the default limits.
        ServiceSettings settings;
        settings.rateLimit = RateLimitConfig::off();
        service = std::make_unique<Service>(*storage, settings, *keys, clock);
        const std::string run = toHex(secureRandomBytes(4));
        for (int i = 0; i < kPosters; ++i) posters.push_back(session("storage-bench-" + run + "-" + std::to_string(i)));
    }

    void seed(const Credentials& credentials, int players) {
        int made = 0;
        storage->importPlayers(
            [&] {
                std::vector<ImportedPlayer> batch;
                for (; made < players && batch.size() < 100'000; ++made)
                    batch.push_back({toHex(secureRandomBytes(16)), credentials.customIdHash("seed-" + std::to_string(made)),
                                     "Player" + std::to_string(made), static_cast<std::int32_t>(made)});
                return batch;
            },
            "Mobile_Ranking", clock.nowUtc());
    }

    PlayerSession session(const std::string& customId) {
        const auto login = service->login(customId, true, "127.0.0.1");
        return service->authenticate("Bearer " + login.value().sessionTicket).value();
    }

    // A seeded player's session at a 0-based place.
    PlayerSession at(std::int64_t place) {
        const auto entry = storage->leaderboard("Mobile_Ranking", place, 1).at(0);
        if (entry.displayName.rfind("Player", 0) != 0)
            throw std::runtime_error("place " + std::to_string(place) + " is not a seeded player: seed BENCH_DB afresh");
        return session("seed-" + entry.displayName.substr(6, entry.displayName.find("\u3000") - 6));
    }

    PrometheusMetrics registry;
    void report() {
        std::istringstream text(registry.text());
        for (std::string line; std::getline(text, line);)
            if (line.rfind("bobblepip_group_commit", 0) == 0 && line.find("_bucket") == std::string::npos) std::cerr << line << "\n";
    }
    const std::int64_t players = std::stoll(environment("BENCH_PLAYERS", "100000"));
    bp::SystemClock clock;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Service> service;
    std::vector<PlayerSession> posters;
};

World& world() {
    static World instance;
    return instance;
}

void AroundMe(benchmark::State& state) {
    World& w = world();
    const std::int64_t players = w.players;
    const std::int64_t place = state.range(0) == 0 ? 9 : state.range(0) == 1 ? players / 2 - 1 : players - 1;
    const PlayerSession player = w.at(place);
    for (auto _ : state) {
        const auto page = w.service->aroundMe(player, "Mobile_Ranking", static_cast<std::int32_t>(state.range(1)));
        if (!page.ok() || page.value().empty()) state.SkipWithError("no around-me page");
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel("place " + std::to_string(place + 1) + " of " + std::to_string(players));
}
// Place 10, the middle and the last; 11 entries (around-me) and 1 (the own place).
BENCHMARK(AroundMe)->ArgsProduct({{0, 1, 2}, {11, 1}})->Unit(benchmark::kMicrosecond);

// Every post raises the poster's value, so every one is a durable write. Runs after AroundMe,
// as the posters climb.
void DurablePost(benchmark::State& state) {
    World& w = world();
    const PlayerSession& poster = w.posters[static_cast<std::size_t>(state.thread_index()) % w.posters.size()];
    // From a quarter of the way up, so posts land among the players, not in the cached first places.
    static std::atomic<std::int32_t> value{static_cast<std::int32_t>(w.players / 4)};
    for (auto _ : state) {
        const auto stored = w.service->updateStatistics(poster, {{"Mobile_Ranking", ++value}});
        benchmark::DoNotOptimize(stored);
    }
    if (state.thread_index() == 0) w.report();
}
BENCHMARK(DurablePost)->Threads(kPosters)->UseRealTime()->MinTime(5);

}  // namespace

BENCHMARK_MAIN();
