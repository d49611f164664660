// bobblepip in a browser: the same game over the web back ends (the page's canvas, fetch,
// localStorage), started by the page shell. Query parameters: server=URL, lang=CODE,
// seed=N, demo=1 (a nearly full board played by itself) and demo=board (a nearly full board
// for the player's own flicks), the last two for tests and benchmarks.
#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "game/game_start.h"
#include "localisation/localiser.h"
#include "localisation/localise.h"
#include "savedata/save_keys.h"
#include "shell/name_entry.h"
#include "shell/title_menu.h"
#include "shell/turn_upright_view.h"
#include "shell/waiting_view.h"
#include "book/sushi_book.h"
#include "context/game_content.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "platform/core/clock.h"
#include "platform/http/http_backend_client.h"
#include "platform/random/random.h"
#include "platform/web/browser_host.h"
#include "platform/web/browser_value_table.h"
#include "platform/web/fetch_transport.h"
#include "platform/web/pack_loader.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_desktop.h"

namespace {

constexpr const char* kContentDir = "/data";
constexpr const char* kAssetDir = "/assets";
constexpr auto kRequestTimeout = std::chrono::seconds(10);
// The notice of refused storage comes again at most this often, not on every write.
constexpr double kRefusalNoticeEverySeconds = 30;

// Returns a null pointer for an absent parameter, which differs from one that is present but
// empty. A found value is copied to the heap, and the caller must free it.
EM_JS(char*, bp_query_parameter, (const char* name), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null ? 0 : allocateUTF8(value);
});

// The browser's secure random source (the C++ library's random_device has none here).
EM_JS(double, bp_fresh_seed, (), {
    const words = new Uint32Array(2);
    crypto.getRandomValues(words);
    return words[0] * 2097152 + (words[1] >>> 11);
});

// Copies the heap string into a `std::string` and frees it, so callers have nothing to release.
std::optional<std::string> queryParameter(const char* name) {
    char* value = bp_query_parameter(name);
    if (!value) return std::nullopt;
    std::string result(value);
    std::free(value);
    return result;
}

// Everything the game needs, alive for as long as the page.
struct WebGame {
    std::optional<bp::GameContent> content;
    std::unique_ptr<bp::SaveStore> store;
    bool storageRefused = false;
    double lastRefusalNotice = -1e9;
    bp::SystemClock clock;
    bp::web::PackLoader packs;
    std::optional<bp::SeededRandom> random;
    std::unique_ptr<bp::web::BrowserHost> host;
    std::optional<bp::web::WebAudio> audio;
    bp::web::WebDesktop desktop;
    std::optional<bp::HttpBackendClient> backend;
    std::optional<bp::GameLoop> loop;
    double titleShownAt = -1;  // ms after the page started, when the game scene was first drawn
    // The drawn-frame count when the scene was first seen loaded; -1 until then.
    long framesAtSceneLoad = -1;
};

// Lets the exported `bp_web_state`, which takes no arguments, find the running game.
WebGame* theGame = nullptr;

// A nearly full board straight from the start, played by itself or by the player.
void startDemo(bp::GameScene& scene, bool playsItself) {
    bp::playStraightAway(scene, true);
    scene.tokyoManager().growForDemo();
    if (playsItself) scene.tokyoManager().AutoMode();
}

void noteFirstTitleFrame(WebGame& game) {
    if (game.titleShownAt >= 0 || !game.loop->sceneLoaded()) return;
    if (game.framesAtSceneLoad < 0) game.framesAtSceneLoad = game.host->framesDrawn();
    if (game.host->framesDrawn() > game.framesAtSceneLoad) {
        game.titleShownAt = emscripten_get_now();
        game.packs.titleShown();
    }
}

// What the title needs beyond the start pack, in the language it will show: its logo and the
// interim font of its face. Asked for now; the loading scene holds until they are there.
std::function<bool()> titleFilesComing(WebGame& game, const bp::sdl::FontFiles& fonts,
                                       std::optional<int> forcedLanguage) {
    const int language = bp::startLanguage(forcedLanguage, bp::load(*game.store, bp::keys::LANGUAGE),
                                           game.desktop.preferredLocale());
    const std::vector<std::filesystem::path> files{
        fonts.interimOf(bp::fontFace(language)),
        std::filesystem::path(kAssetDir) / (bp::titleLogoPicture(language) + ".png")};
    for (const auto& file : files) game.packs.wanted(file);
    return [&game, files] {
        return std::any_of(files.begin(), files.end(), [&game](const auto& file) { return game.packs.coming(file); });
    };
}

// Shown once the waiting view is free, so the login's "Loading" does not cover it.
void showRefusalNotice(WebGame& game) {
    if (!game.storageRefused || !game.loop->sceneLoaded() || game.loop->scene().gameManager().waiting->shown()) return;
    game.storageRefused = false;
    const double now = emscripten_get_now() / 1000.0;
    if (now - game.lastRefusalNotice < kRefusalNoticeEverySeconds) return;
    game.lastRefusalNotice = now;
    bp::GameScene& scene = game.loop->scene();
    scene.gameManager().notice(scene.context().localiser.fixed(bp::FixedText::StorageRefused));
}

}  // namespace

int main() {
    auto* game = theGame = new WebGame();  // never freed: the page owns the loop after main returns
    std::string error;
    game->content = bp::loadGameContent(kContentDir, error);
    if (!game->content) {
        std::cerr << "bobblepip: content table fault: " << error << "\n";
        return 1;
    }
    const std::optional<int> forcedLanguage = bp::languageFromCode(queryParameter("lang").value_or(""));
    std::optional<std::uint64_t> seed;
    if (const auto text = queryParameter("seed")) seed = std::strtoull(text->c_str(), nullptr, 10);
    const std::string demo = queryParameter("demo").value_or("");

    const bp::web::PageService service = bp::web::pageService();
    game->store = bp::web::openBrowserSaveStore(service.saveSpace, [game] { game->storageRefused = true; });
    game->random.emplace(seed.value_or(static_cast<std::uint64_t>(bp_fresh_seed())));
    const bp::sdl::FontFiles fonts{
        .regular = "/fonts/ui-regular.ttc", .bold = "/fonts/ui-bold.ttc", .interim = "/fonts/start-{face}.ttc"};
    game->host = bp::web::BrowserHost::open({.fonts = fonts, .assetDir = kAssetDir, .arriving = &game->packs}, error);
    if (!game->host) {
        std::cerr << "bobblepip: " << error << "\n";
        return 1;
    }
    game->audio.emplace(kAssetDir, &game->packs);
    game->backend.emplace(std::make_unique<bp::web::FetchTransport>(service.url, kRequestTimeout),
                          &bp::web::BrowserHost::wake);
    const bp::AdClientFactory adClients = bp::adClientFactory(/*noAds=*/false);
    game->loop.emplace(*game->host,
                       bp::Services{*game->store, *game->audio, *game->random, game->clock, game->desktop, *game->content,
                                    *game->backend, adClients, forcedLanguage},
                       bp::Loadings::picturesOf(std::string(kAssetDir) + "/assets.txt"),
                       titleFilesComing(*game, fonts, forcedLanguage));
    if (demo == "1" || demo == "board")
        game->loop->onSceneLoaded = [first = true, playsItself = demo == "1"](bp::GameScene& scene) mutable {
            if (first) startDemo(scene, playsItself);
            first = false;
        };
    game->host->run([game] {
        game->loop->step();
        noteFirstTitleFrame(*game);
        showRefusalNotice(*game);
    });
    return 0;
}

// The browser's back: closes what the game has open on top; 0 when nothing was open, so the
// page lets the browser go back.
extern "C" EMSCRIPTEN_KEEPALIVE int bp_web_back() {
    if (!theGame->loop->sceneLoaded() || !theGame->loop->scene().back().closeTop()) return 0;
    bp::web::BrowserHost::wake();
    return 1;
}

// The page's loader put more files in place (page/loader.js).
extern "C" EMSCRIPTEN_KEEPALIVE void bp_web_files_arrived() {
    theGame->host->filesArrived();
    theGame->audio->filesArrived();
}

// What tests and benchmarks read about the running game (Module.bobblepipState in page.js).
extern "C" EMSCRIPTEN_KEEPALIVE const char* bp_web_state() {
    static std::string text;
    nlohmann::json state{{"titleShownAt", theGame->titleShownAt},
                         {"framesDrawn", theGame->host->framesDrawn()},
                         {"steps", theGame->host->steps()},
                         {"longestStep", theGame->loop->longestAnimationStep()},
                         {"drawingStepMs", theGame->host->drawingStepMs()},
                         {"sceneLoaded", theGame->loop->sceneLoaded()},
                         {"loggedIn", theGame->backend->loggedIn()},
                         {"backendPending", theGame->backend->pending()}};
    if (theGame->loop->sceneLoaded()) {
        bp::GameScene& scene = theGame->loop->scene();
        const bp::TokyoManager& board = scene.tokyoManager();
        state["nameEntryShown"] = scene.nameEntry().view().shown();
        state["nameFieldShows"] = scene.nameEntry().field().label()->txt().text;
        state["titlePage"] = scene.titleMenu().view;
        state["gameStarted"] = board.isGameStart;
        state["animating"] = scene.animating();
        state["ended"] = board.ended();
        state["verifiedGame"] = board.issuedGameId();
        state["score"] = board.rules().score();
        state["highScore"] = scene.gameManager().highScore;
        state["userName"] = scene.gameManager().USER_NAME;
        state["turnDegrees"] = board.rules().turn();
        state["canvas"] = {{"width", scene.scene().canvas().width}, {"height", scene.scene().canvas().height}};
        state["turnUpright"] = scene.turnUpright().shown();
        state["listNodes"] = scene.sushiBook().nodeList.size();
        state["waitingShown"] = scene.gameManager().waiting->shown();
        state["waitingOnScreen"] = scene.gameManager().waiting->onScreen();
        state["waitingText"] = scene.gameManager().waiting->text();
        state["loginFailed"] = scene.gameManager().backendController->logginErr;
        nlohmann::json rows = nlohmann::json::array();
        for (const bp::RankingNode& row : scene.ranking().rows())
            rows.push_back({{"name", row.nameText->txt().text},
                            {"points", row.pointText->txt().text},
                            {"sealed", row.seal->active}});
        state["rankingRows"] = rows;
    }
    text = state.dump();
    return text.c_str();
}
