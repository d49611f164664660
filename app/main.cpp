// bobblepip: the desktop game. Opens the window (or runs headless) on the save data of the
// player's data directory.
#include <CLI/CLI.hpp>
#include <sys/resource.h>

#include <chrono>
#include <map>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/data_folders.h"
#include "game/game_loop.h"
#include "game/game_start.h"
#include "shell/name_entry.h"
#include "shell/title_menu.h"
#include "book/sushi_book.h"
#include "context/game_content.h"
#include "platform/core/clock.h"
#include "platform/core/data_home.h"
#include "platform/headless/headless_host.h"
#include "platform/http/http_backend_client.h"
#include "platform/core/log.h"
#include "platform/random/random.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_host.h"
#include "platform/store/save_store.h"
#include "server/core/secret.h"
#include "server/http/service_host.h"
#include "server/storage/sqlite/sqlite_storage.h"

namespace {

// The function-local static makes the folder search run once, on first use, although Options asks
// for its content and asset folders separately.
const bp::DataFolders& defaultDataFolders() {
    static const bp::DataFolders folders = bp::findDataFolders(
        bp::runningBinaryDir(), BOBBLEPIP_INSTALLED_DATA_DIR, {BOBBLEPIP_BUILD_CONTENT_DIR, BOBBLEPIP_BUILD_ASSET_DIR});
    return folders;
}

struct Options {
    std::filesystem::path dataDir = bp::userDataDir("bobblepip");
    std::filesystem::path contentDir = defaultDataFolders().content;
    std::filesystem::path assetDir = defaultDataFolders().assets;
    bool headless = false;
    bool autoplay = false;
    std::optional<long> frames;
    std::optional<std::uint64_t> seed;
    bool noVsync = false;
    bool demoBoard = false;
    std::string language;
    std::string server = std::getenv("BOBBLEPIP_SERVER") ? std::getenv("BOBBLEPIP_SERVER") : "";
    double connectTimeout = 5;
    double requestTimeout = 10;
    bool noAds = std::getenv("BOBBLEPIP_NO_ADS") != nullptr;
    std::string page;
    std::optional<std::string> playerName;
    std::filesystem::path screenshot;
    std::optional<double> quitAfter;
    bool stats = false;
};

// Frames drawn, CPU time and peak memory of this run, for benchmarks.
void printStats(const bp::FrameHost& host, std::chrono::steady_clock::time_point started) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Joins whole seconds and microseconds: 1 s and 250000 us give 1.25. User and system time are
    // added up below, so the CPU figure can exceed the wall time when several threads are busy.
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::printf("{\"frames_drawn\": %ld, \"cpu_seconds\": %.3f, \"wall_seconds\": %.3f, \"max_rss_kb\": %ld}\n",
                host.framesDrawn(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), usage.ru_maxrss);
}

// Self-play: auto-turning, closing the first-play view and starting the next game when one
// ends. Returns false when the player closed the window.
bool stepPlaying(bp::GameLoop& loop, bool autoplay, long& gamesEnded, float longestWait) {
    if (!loop.step(longestWait)) return false;
    if (autoplay && loop.sceneLoaded()) bp::closeFirstInfoOnceBegun(loop.scene());
    // An ended game can stay in place while its reload is pending; without the reloadRequested
    // check it would be counted and restarted again on the next frame.
    if (autoplay && loop.sceneLoaded() && loop.scene().tokyoManager().ended() && !loop.scene().reloadRequested()) {
        ++gamesEnded;
        loop.scene().tokyoManager().GoRetry();
    }
    return true;
}

bp::HttpBackendSettings backendSettings(const Options& options, std::function<void()> wake) {
    // 2.5 s become 2500 ms; a fraction of a millisecond is cut off.
    const auto ms = [](double seconds) { return std::chrono::milliseconds(static_cast<long>(seconds * 1000)); };
    return {options.server, ms(options.connectTimeout), ms(options.requestTimeout), std::move(wake)};
}

// A headless run answers its last requests before it exits (a few seconds at most), so a run
// of a fixed number of frames still logs in and posts what it played.
void finishConversations(bp::GameLoop& loop, const bp::BackendClient& backend) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop is still stepped while requests are open, and the 5 ms sleep keeps the wait from
    // spinning. The deadline uses the steady clock, so a change of the system time cannot stretch
    // it.
    while (backend.pending() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.step();
    }
}

// --player-name and --page: what a player would do on the first screens, for automation.
void openRequestedPage(bp::GameScene& scene, const Options& options) {
    bp::NameEntry& nameEntry = scene.nameEntry();
    if (options.playerName && nameEntry.view().shown()) {
        nameEntry.field().setText(*options.playerName);
        nameEntry.InputTextEnter_First();
    }
    if (options.page.empty() || nameEntry.view().shown()) return;
    static const std::map<std::string, int> kPages{{"puzzle", 0}, {"pet", 1}, {"settings", 2}, {"credits", 3}, {"book", 0}};
    scene.titleMenu().NodeChange(kPages.at(options.page));
    if (options.page == "book") scene.sushiBook().BookOpen();
}

void runLoop(bp::GameLoop& loop, const Options& options) {
    // `first` lives in the closure and carries over from one scene to the next: the page and demo
    // board apply to the first scene, autoplay to each one. The loop keeps this callback after
    // runLoop returns, and it holds `options` by reference, so that object must outlive the loop's
    // last step, as the one in main does.
    loop.onSceneLoaded = [&options, first = true](bp::GameScene& scene) mutable {
        if (first) openRequestedPage(scene, options);
        if (options.autoplay || (options.demoBoard && first)) bp::playStraightAway(scene, options.demoBoard && first);
        if (options.demoBoard && first) scene.tokyoManager().growForDemo();
        if (options.autoplay) scene.tokyoManager().AutoMode();
        first = false;
    };
    const auto started = std::chrono::steady_clock::now();
    // An idle wait ends by the time to quit.
    const auto secondsLeft = [&] {
        if (!options.quitAfter) return bp::GameLoop::kLongestIdleWaitSeconds;
        const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // With a limit of 3 s and 2.5 s gone this gives 0.5, the longest wait handed to the next
        // step. At 0 or below the loop in this function ends.
        return static_cast<float>(*options.quitAfter - run);
    };
    long games = 0, frame = 0;
    // The limits are tested before a step, and `frame` counts completed steps only: --frames 3
    // steps with frame at 0, 1 and 2. The step in which the player closes the window is not
    // counted.
    while ((!options.frames || frame < *options.frames) && secondsLeft() > 0 &&
           stepPlaying(loop, options.autoplay, games, secondsLeft()))
        ++frame;
    // The picture is taken after the last step, while the host still exists. A failed save is
    // reported but does not change the exit code.
    if (!options.screenshot.empty() && !loop.saveScreenshot(options.screenshot))
        std::cerr << "bobblepip: the screenshot could not be saved to " << options.screenshot << "\n";
    if (options.headless)
        std::printf("{\"frames\": %ld, \"games_ended\": %ld, \"high_score\": %d}\n", frame, games,
                    loop.scene().gameManager().highScore);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Bobblepip: a falling-merge sushi puzzle on a rotating board."};
    cli.add_option("--data-dir", options.dataDir, "Folder of the save data (default $XDG_DATA_HOME/bobblepip)");
    cli.add_option("--content-dir", options.contentDir,
                   "Folder of the content tables (default: data/ of the shared data folder beside the game)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--assets-dir", options.assetDir,
                   "Folder of the pictures and sounds (default: assets/ of the shared data folder beside the game)")
        ->check(CLI::ExistingDirectory);
    cli.add_flag("--headless", options.headless, "Run without a window (tests, benchmarks)");
    cli.add_flag("--autoplay", options.autoplay, "Play by itself: turn the board every second and start new games");
    cli.add_option("--frames", options.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Seed of the random numbers (default: fresh each run)");
    cli.add_flag("--no-vsync", options.noVsync, "Do not wait for the display's refresh");
    cli.add_flag("--demo-board", options.demoBoard, "Start on a nearly full 5 x 5 board (benchmarks, screenshots)");
    cli.add_flag("--stats", options.stats, "Print frames drawn, CPU time and peak memory at exit");
    cli.add_option("--lang", options.language, "Language for this run: ja, en, zh-Hans, zh-Hant or ko")
        ->check(CLI::IsMember({"ja", "en", "zh-Hans", "zh-Hant", "ko"}));
    cli.add_option("--server", options.server,
                   "Online service to use, e.g. http://127.0.0.1:8080 (env BOBBLEPIP_SERVER; default: a local one "
                   "embedded in the game)");
    cli.add_option("--page", options.page, "Title page to open after start-up")
        ->check(CLI::IsMember({"puzzle", "pet", "settings", "credits", "book"}));
    cli.add_option("--player-name", options.playerName,
                   "On a first run, confirm this name in the name view as if it had been typed");
    cli.add_option("--screenshot", options.screenshot, "Save one screenshot to this PNG file (with --quit-after)");
    cli.add_option("--quit-after", options.quitAfter, "Quit after this many seconds (after the --screenshot)")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--no-ads", options.noAds, "No advertisements: a request is answered at once that none is available (env BOBBLEPIP_NO_ADS)");
    cli.add_option("--connect-timeout", options.connectTimeout, "Seconds to wait for the online service to answer a connection")
        ->check(CLI::PositiveNumber);
    cli.add_option("--request-timeout", options.requestTimeout, "Seconds a request to the online service may take in all")
        ->check(CLI::PositiveNumber);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "bobblepip: " << error.what() << "\n\n" << cli.help();
        return 2;
    }

    std::string error;
    const auto content = bp::loadGameContent(options.contentDir, error);
    if (!content) {
        std::cerr << "bobblepip: content table fault: " << error << "\n";
        return 1;
    }
    const std::optional<int> forcedLanguage = bp::languageFromCode(options.language);
    auto store = bp::SaveStore::open(options.dataDir / "save.db", error);
    if (!store) {
        std::cerr << "bobblepip: cannot use the data directory: " << error << "\n";
        return 1;
    }

    // Without a server address the game runs the same service in-process on a local file.
    std::unique_ptr<bp::server::ServiceHost> embedded;
    if (options.server.empty()) {
        const auto secret = bp::server::loadOrCreateSecret({.file = {}, .value = {}, .dataDir = options.dataDir}, error);
        if (secret) {
            bp::server::ServiceHostConfig config;
            config.database = "sqlite:" + (options.dataDir / "service.db").string();
            config.openStorage = bp::server::openSqliteStorage;
            config.secret = *secret;
            config.threads = 2;
            config.databaseConnections = 2;
            // A headless run's frames are a fixed step, played faster than real time.
            config.settings.verifiedGames.checkPlayingTime = !options.headless;
            embedded = bp::server::ServiceHost::start(std::move(config), error);
        }
        if (!embedded) std::cerr << "bobblepip: the local online service is unavailable, playing offline: " << error << "\n";
        options.server = embedded ? embedded->baseUrl() : "http://127.0.0.1:1";
    }
    const bp::AdClientFactory adClients = bp::adClientFactory(options.noAds);
    const auto started = std::chrono::steady_clock::now();
    bp::SystemClock clock;
    bp::SeededRandom random(options.seed.value_or(bp::freshSeed()));

    if (options.headless) {
        bp::headless::HeadlessHost host;
        bp::headless::RecordingAudio audio;
        bp::headless::RecordingDesktop desktop;
        bp::HttpBackendClient backend(backendSettings(options, {}));
        bp::GameLoop loop(host, {*store, audio, random, clock, desktop, *content, backend, adClients, forcedLanguage});
        runLoop(loop, options);
        finishConversations(loop, backend);
        if (options.stats) printStats(host, started);
        return 0;
    }

    auto host = bp::sdl::SdlHost::open({.assetDir = options.assetDir, .vsync = !options.noVsync}, error);
    if (!host) {
        std::cerr << "bobblepip: " << error << "\n";
        return 1;
    }
    bp::sdl::SdlAudio audio(options.assetDir);
    bp::sdl::SdlDesktop desktop;
    bp::HttpBackendClient backend(backendSettings(options, bp::sdl::SdlHost::wake));
    bp::GameLoop loop(*host, {*store, audio, random, clock, desktop, *content, backend, adClients, forcedLanguage},
                      bp::Loadings::picturesOf(options.assetDir / "assets.txt"));
    loop.screenshotDir = options.dataDir / "screenshots";
    runLoop(loop, options);
    if (options.stats) printStats(*host, started);
    return 0;
}
