// Headless costs of the shell: loading the game scene again (a retry), a language change
// (every fixed text, logo and font rewritten), opening and closing the sushi book, and an idle
// frame of the pet room.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "game/game_loop.h"
#include "shell/settings_page.h"
#include "shell/title_menu.h"
#include "book/sushi_book.h"
#include "context/game_content.h"
#include "platform/ads/ad_client.h"
#include "platform/core/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/backend/backend_client.h"
#include "platform/random/random.h"
#include "platform/store/save_store.h"

namespace {

// An online service that never answers: the scene's own work is what is measured.
class SilentBackend final : public bp::BackendClient {
public:
    void loginWithCustomId(const std::string&, bool, bp::OnResult<bp::LoginResult>, bp::OnError) override {}
    void updateDisplayName(const std::string&, bp::OnResult<std::string>, bp::OnError) override {}
    void setProfileLanguage(const std::string&, bp::OnResult<std::string>, bp::OnError) override {}
    void updateStatistic(const std::string&, std::int32_t, const std::string&, bp::OnResult<std::int32_t>,
                         bp::OnError) override {}
    void getLeaderboard(const std::string&, int, int, bp::OnResult<std::vector<bp::LeaderboardEntry>>,
                        bp::OnError) override {}
    void getLeaderboardAroundMe(const std::string&, int, bp::OnResult<std::vector<bp::LeaderboardEntry>>,
                                bp::OnError) override {}
    void getInventory(bp::OnResult<bp::Inventory>, bp::OnError) override {}
    void addCurrency(const std::string&, std::int32_t, bp::OnResult<bp::CurrencyChange>, bp::OnError) override {}
    void subtractCurrency(const std::string&, std::int32_t, bp::OnResult<bp::CurrencyChange>, bp::OnError) override {}
    void requestGame(const std::string&, bool, bp::OnResult<bp::IssuedGame>, bp::OnError) override {}
    void postGameResult(const std::string&, const std::string&, std::int32_t, bp::OnResult<bp::VerifiedResult>,
                        bp::OnError) override {}
    void getGameReplay(const std::string&, bp::OnResult<bp::GameReplay>, bp::OnError) override {}
    void deliver() override {}
    bool loggedIn() const override { return false; }
    std::size_t pending() const override { return 0; }
};

struct World {
    World() {
        std::string error;
        dir = std::filesystem::temp_directory_path() / ("bobblepip-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        store = bp::SaveStore::open(dir / "save.db", error);
        content = std::move(*bp::loadGameContent(BOBBLEPIP_CONTENT_DIR, error));
        store->saveBool("isFirstName", true);
    }
    ~World() { std::filesystem::remove_all(dir); }
    bp::Services services() {
        return {*store,      audio,   random,  clock,
                desktop,     content, backend, [](bp::GameContext&) { return std::make_unique<bp::NullAdClient>(); },
                std::nullopt};
    }

    std::filesystem::path dir;
    std::unique_ptr<bp::SaveStore> store;
    bp::GameContent content;
    bp::headless::RecordingAudio audio;
    bp::headless::RecordingDesktop desktop;
    bp::SeededRandom random{1};
    bp::SystemClock clock;
    SilentBackend backend;
    bp::headless::HeadlessHost host;
};

void SceneReloadForARetry(benchmark::State& state) {
    World world;
    bp::GameLoop loop(world.host, world.services());
    loop.step();
    for (auto _ : state) {
        loop.scene().tokyoManager().GoRetry();
        loop.step();  // the reload happens at the end of this frame
        loop.step();
    }
}
BENCHMARK(SceneReloadForARetry)->Unit(benchmark::kMillisecond);

void LanguageChange(benchmark::State& state) {
    World world;
    bp::GameLoop loop(world.host, world.services());
    loop.step();
    for (auto _ : state) loop.scene().settings().LanguageChange();
}
BENCHMARK(LanguageChange)->Unit(benchmark::kMicrosecond);

long residentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// All 48 entries built and then destroyed; the growth of resident memory over 100 cycles
// after the first shows whether closing frees what opening made.
void SushiBookOpenAndClose(benchmark::State& state) {
    World world;
    world.store->saveBoolArray("getNigiri_", std::vector<bool>(24, true));
    bp::GameLoop loop(world.host, world.services());
    loop.step();
    auto& book = loop.scene().sushiBook();
    book.BookOpen();
    book.close();
    const long before = residentKilobytes();
    for (auto _ : state) {
        book.BookOpen();
        book.close();
    }
    state.counters["rss_growth_kb"] = static_cast<double>(residentKilobytes() - before);
}
BENCHMARK(SushiBookOpenAndClose)->Unit(benchmark::kMillisecond)->Iterations(100);

// One frame of the pet room with a full store of grains and nothing animating.
void PetRoomIdleFrame(benchmark::State& state) {
    World world;
    world.store->saveInt("myKometubuCount", 50);
    bp::GameLoop loop(world.host, world.services());
    loop.step();
    loop.scene().titleMenu().NodeChange(bp::TitleMenu::kPetPage);
    for (int frame = 0; frame < 60; ++frame) loop.step();
    for (auto _ : state) loop.step();
}
BENCHMARK(PetRoomIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
