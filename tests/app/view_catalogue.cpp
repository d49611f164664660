#include "tests/app/view_catalogue.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "ads/ad_controller.h"
#include "ads/house_ad_client.h"
#include "game/game_start.h"
#include "savedata/save_keys.h"
#include "shell/name_entry.h"
#include "shell/settings_page.h"
#include "shell/title_menu.h"
#include "shell/waiting_view.h"
#include "board/tokyo_manager.h"
#include "book/sushi_book.h"
#include "online/ranking_view.h"
#include "pet/backgrounds.h"
#include "pet/bobblepip.h"
#include "pet/moods.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "pet/rice_grains.h"
#include "pet/wardrobe.h"
#include "tools/sim/simulation.h"

namespace bp::testing {
namespace {

using namespace std::chrono_literals;

// The longest names the fields take (12 characters), in wide characters.
constexpr const char* kLongPlayerName = "ながいなまえのぷれいやあ";
constexpr const char* kLongPetName = "もちもちだんごのぴっぷん";
// The service allows 25 characters in a display name; the game adds two spaces to it.
constexpr const char* kLongestDisplayName = "ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ\u3000\u3000";

// The unnamed time parameter is there so that the function fits ViewCase::prepare and can be put
// into the list directly.
void returningPlayer(SaveStore& store, UtcTime) {
    save(store, keys::isFirstName, true);
    save(store, keys::isFirstInfo, true);
    save(store, keys::USER_NAME, kLongPlayerName);
    save(store, keys::tryCount, 123456);
    save(store, keys::highScore, 9876543);
}

// Adds a pet to the returning player's save. Cases that need something else call this first and
// then overwrite single keys, since the last save of a key counts.
void namedPet(SaveStore& store, UtcTime now, int level, int grains) {
    returningPlayer(store, now);
    save(store, keys::myName, kLongPetName);
    save(store, keys::myTime, now - 10s);
    save(store, keys::myStartTime, now - 24h);
    save(store, keys::myLevel, level);
    // Size starts at 0.2 and grows by 0.05 a level, so level 6 gives 0.45. The pet-speech case
    // repeats this formula and has to change with it.
    save(store, keys::mySize, 0.2f + 0.05f * static_cast<float>(level - 1));
    // The value doubles with each level: 25 at level 1, 100 at level 3, 800 at level 6. The level
    // must be at least 1, as a shift by a negative number is undefined.
    save(store, keys::myExMax, 25 << (level - 1));
    save(store, keys::myEx, 3);
    save(store, keys::myKometubuCount, grains);
    save(store, keys::housyu, 12345);
    save(store, keys::kisekae, std::vector<bool>{true, true, true, false, true});
    save(store, keys::myKisekae, 2);
    save(store, keys::getBg, std::vector<bool>{true, true, false, true});
    save(store, keys::getNigiri_, std::vector<bool>(30, true));
}

void openPage(GameScene& scene, int page) { scene.titleMenu().NodeChange(page); }

// Another player's verified game of 35 to 55 moves from the larger start that grew the board
// twice: replayed, it shows a grown board mid-game and ends within the view's time at x4.
api::GameReplay replayedGame() {
    // Seeds are tried upwards from 1, and each seed drives both the policy and the engine, so
    // every run finds the same game. The loop ends only when a seed fits. A change to the rules or
    // the policy can lead to another seed and so to another picture.
    for (std::uint64_t seed = 1;; ++seed) {
        sim::FlickPolicy policy(sim::Policy::Random, seed);
        rules::Engine engine(seed);
        // The true here and the true in the returned record belong together: the transcript holds
        // moves made on this start and would not fit the other one.
        engine.apply(rules::Event::start(true));
        const sim::PlayedGame played = sim::playToTheEnd(engine, policy, 1000);
        const std::string& transcript = engine.transcript();
        // Both ends of the range are accepted, and growth is recognised by the letter g in the
        // transcript, which must occur at least twice.
        if (played.moves < 35 || played.moves > 55 || std::count(transcript.begin(), transcript.end(), 'g') < 2) continue;
        return {"game-0", seed, rules::kRulesVersion, true, transcript, engine.game().score(), "player-0", kLongPlayerName};
    }
}

// Starts without asking the service. The first-info case leaves out the second call, because the
// info closed here is what it shows.
void startGame(GameScene& scene) {
    scene.gameManager().beginLocalPuzzleGame();
    scene.tokyoManager().FirstInfoClose();
}

}  // namespace

std::vector<ViewCase> everyView(const GameContent& content) {
    std::vector<ViewCase> views;
    const auto nothing = [](GameScene&, int) {};
    views.push_back({"title", returningPlayer, nothing});
    // The first-run view, with a long name, and under the waiting view that a scene start shows.
    views.push_back({"name-entry",
                     {},
                     [](GameScene& scene, int variant) {
                         if (variant == 1) scene.nameEntry().field().setText(kLongPlayerName);
                         if (variant == 2) scene.gameManager().WaitStart(true, "Loading");
                     },
                     3});
    // Names the service would refuse, with their notices, each in a scene of its own: blanks
    // only, then a bidirectional override on the first-run view; blanks on the settings page.
    for (const auto& [view, typed] : {std::pair{"name-refused-blank", "\u3000\u3000"},
                                      std::pair{"name-refused-override", "Ren\u202E"}})
        views.push_back({view,
                         {},
                         [typed](GameScene& scene, int) {
                             scene.nameEntry().field().setText(typed);
                             scene.nameEntry().InputTextEnter_First();
                         },
                         1,
                         0.3f});
    views.push_back({"name-refused-settings", returningPlayer,
                     [](GameScene& scene, int) {
                         openPage(scene, TitleMenu::kSettingsPage);
                         scene.settings().nameField().setText("\u3164\u200B");
                         scene.settings().InputTextEnter();
                     },
                     1, 0.3f});
    views.push_back({"settings", [](SaveStore& s, UtcTime now) { namedPet(s, now, 3, 20); },
                     [](GameScene& scene, int) { openPage(scene, TitleMenu::kSettingsPage); }});
    views.push_back({"settings-no-names", {}, [](GameScene& scene, int) {
                         scene.nameEntry().FirstNameClose();
                         openPage(scene, TitleMenu::kSettingsPage);
                     }});
    views.push_back({"credits", returningPlayer, [](GameScene& scene, int) { openPage(scene, 3); }});
    // The room with a countdown, the meter side of its card, and the speech of a touch.
    views.push_back({"pet-room", [](SaveStore& s, UtcTime now) { namedPet(s, now, 6, 20); },
                     [](GameScene& scene, int variant) {
                         PetMode& pet = scene.pet();
                         if (variant == 0) openPage(scene, TitleMenu::kPetPage);
                         if (variant == 1) pet.grains->KomeMeterTap();
                         if (variant == 2) pet.moods->BobblepipTouch();
                     },
                     3, 2.0f});
    views.push_back({"pet-room-full", [](SaveStore& s, UtcTime now) { namedPet(s, now, 2, 50); },
                     [](GameScene& scene, int) { openPage(scene, TitleMenu::kPetPage); }});
    views.push_back({"pet-naming", returningPlayer, [](GameScene& scene, int variant) {
                         if (variant == 0) openPage(scene, TitleMenu::kPetPage);
                         if (variant == 1) scene.pet().room->inputFieldBobblepip_->setText(kLongPetName);
                     }, 2});
    views.push_back({"pet-death",
                     [](SaveStore& s, UtcTime now) {
                         namedPet(s, now, 4, 50);
                         save(s, keys::myTime, now - 96h);
                         save(s, keys::myStartTime, now - 200h);
                     },
                     [](GameScene& scene, int) { openPage(scene, TitleMenu::kPetPage); }});
    // The speech above the pet at every level, and at the largest size.
    views.push_back({"pet-speech", [](SaveStore& s, UtcTime now) { namedPet(s, now, 1, 20); },
                     [](GameScene& scene, int variant) {
                         PetMode& pet = scene.pet();
                         if (variant == 0) openPage(scene, TitleMenu::kPetPage);
                         scene.context().popups.closeCurrent();
                         pet.state.myLevel = std::min(variant + 1, 6);
                         pet.state.mySize = variant == 6 ? 0.85f : 0.2f + 0.05f * static_cast<float>(variant);
                         pet.bobblepip->BobblepipStatePrint();
                         pet.moods->BobblepipTouch();
                     },
                     7, 2.0f});
    views.push_back({"skin-list", [](SaveStore& s, UtcTime now) { namedPet(s, now, 6, 20); },
                     [](GameScene& scene, int) {
                         openPage(scene, TitleMenu::kPetPage);
                         scene.pet().wardrobe->KisekaeOpen();
                     }});
    views.push_back({"background-list", [](SaveStore& s, UtcTime now) { namedPet(s, now, 6, 20); },
                     [](GameScene& scene, int) {
                         openPage(scene, TitleMenu::kPetPage);
                         scene.pet().backgrounds->BgChangeOpen();
                     }});
    views.push_back({"sushi-book", [](SaveStore& s, UtcTime now) { namedPet(s, now, 1, 20); },
                     [](GameScene& scene, int) { scene.sushiBook().BookOpen(); }});
    views.push_back({"sushi-popup", returningPlayer,
                     [](GameScene& scene, int variant) {
                         scene.context().popups.closeCurrent();
                         scene.gameManager().popupManager.Pop(variant);
                     },
                     rules::kSushiCount, 0.6f});
    views.push_back({"skin-popup", returningPlayer,
                     [](GameScene& scene, int variant) {
                         scene.context().popups.closeCurrent();
                         scene.gameManager().popupManager.PopKiseake(variant);
                     },
                     content.tables.skinCount(), 0.6f});
    views.push_back({"message-popup", returningPlayer,
                     [](GameScene& scene, int variant) {
                         static constexpr int kMessages[] = {19, 21, 25};
                         scene.context().popups.closeCurrent();
                         scene.gameManager().popupManager.PopMess(kMessages[variant]);
                     },
                     3, 0.6f});
    views.push_back({"ranking", returningPlayer, [](GameScene& scene, int) { scene.ranking().RankingOpen(); }});
    views.push_back({"replay", returningPlayer,
                     [](GameScene& scene, int variant) {
                         if (variant == 0) return scene.gameManager().startReplay(replayedGame());
                         scene.gameManager().gUIManager->replayFaster();
                         scene.gameManager().gUIManager->replayFaster();
                     },
                     2, 18.0f});
    views.push_back({"waiting", returningPlayer,
                     [](GameScene& scene, int variant) {
                         GameManager& manager = scene.gameManager();
                         static constexpr int kNotices[] = {3, 4, 5, 8, 30};
                         static constexpr FixedText kFixedNotices[] = {FixedText::ShareCopied, FixedText::ScreenshotSaved,
                                                                       FixedText::StorageRefused,
                                                                       FixedText::ReplayUnavailable};
                         // Each on its own: the end the one before set up is put away.
                         scene.tweens().killAll();
                         if (variant == 0) return manager.WaitStart(true, "Loading");
                         if (variant == 1) return manager.WaitStart(true, manager.LocaliseOther(kNotices[0]));
                         if (variant <= 5) return manager.notice(manager.LocaliseOther(kNotices[variant - 1]));
                         manager.notice(scene.context().localiser.fixed(kFixedNotices[variant - 6]));
                     },
                     10, 0.3f});
    // The two-line offline notice (something waits to be sent) and the damaged-save notice.
    views.push_back({"notice-offline", returningPlayer,
                     [](GameScene& scene, int variant) {
                         GameManager& manager = scene.gameManager();
                         manager.notice(variant == 0 ? manager.LocaliseOther(30) + "\n" +
                                                           scene.context().localiser.fixed(FixedText::SentWhenOnline)
                                                     : scene.context().localiser.fixed(FixedText::SaveRecovered));
                     },
                     2, 0.3f});
    views.push_back({"first-info", [](SaveStore& s, UtcTime now) {
                         returningPlayer(s, now);
                         save(s, keys::isFirstInfo, false);
                     },
                     [](GameScene& scene, int) { scene.gameManager().beginLocalPuzzleGame(); }});
    views.push_back({"puzzle", returningPlayer, [](GameScene& scene, int variant) {
                         if (variant == 0) startGame(scene);
                         if (variant == 1) scene.tokyoManager().growForDemo();
                     }, 2});
    views.push_back({"result", returningPlayer,
                     [](GameScene& scene, int) {
                         startGame(scene);
                         scene.tokyoManager().growForDemo();
                         scene.tokyoManager().GameEnd();
                     },
                     1, 5.0f});
    // The rice advertisement asked for while advertisements are off.
    ViewCase noAds{"no-ads", [](SaveStore& s, UtcTime now) { namedPet(s, now, 3, 20); },
                   [](GameScene& scene, int) {
                       openPage(scene, TitleMenu::kPetPage);
                       scene.gameManager().AdLookKome();
                       scene.adController().RewardStartKometubu();
                   },
                   1, 0.3f};
    noAds.adsOff = true;
    views.push_back(noAds);
    // Our own advertisement card counting down to the reward, then with the reward earned.
    views.push_back({"house-ad", returningPlayer,
                     [](GameScene& scene, int variant) {
                         if (variant > 0) return;
                         scene.gameManager().AdLook();
                         scene.adController().RewardStart();
                     },
                     2, static_cast<float>(HouseAdClient::kRewardSeconds) / 2 + 1});
    return views;
}

// The process id in the directory name keeps stages in programs running at the same time apart. No
// save or loop exists until open is called.
ViewStage::ViewStage(const GameContent& content)
    : content_(content),
      dir_(std::filesystem::temp_directory_path() / ("bobblepip-views-" + std::to_string(::getpid()))) {
    std::vector<LeaderboardEntry> rows;
    // Scores fall from 2,000,000,000 to 1,877,777,867 in the last row, which still fits a 32-bit
    // int. Rows 0, 3, 6 and so on have the longest name, so both names occur with and without a
    // seal.
    for (int i = 0; i < 100; ++i)
        // Every other row came from a verified game, so the seals show next to long names too.
        rows.push_back({i, "player-" + std::to_string(i), i % 3 == 0 ? kLongestDisplayName : kLongPlayerName,
                        2'000'000'000 - i * 1'234'567, i % 2 == 0, i % 2 == 0 ? "game-" + std::to_string(i) : ""});
    backend_.leaderboard = rows;
    backend_.aroundMe = {{12345, "player-1", kLongPlayerName, 1234, false, ""}};
}

ViewStage::~ViewStage() {
    // The loop was built on the store, so it goes first, and the store is closed before its file
    // is removed.
    loop_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
}

GameScene& ViewStage::open(const ViewCase& view, int language) {
    loop_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
    std::string error;
    store_ = SaveStore::open(dir_ / "save.db", error);
    if (!store_) throw std::runtime_error(error);
    if (view.prepare) view.prepare(*store_, clock_.nowUtc());
    loop_ = std::make_unique<GameLoop>(host_, Services{*store_, audio_, random_, clock_, desktop_, content_, backend_,
                                                       adClientFactory(view.adsOff), language});
    run(0.6f);
    return loop_->scene();
}

GameScene& ViewStage::show(const ViewCase& view, int variant) {
    // Uses the current loop, so open must have been called for the same case before.
    view.open(loop_->scene(), variant);
    run(view.settleSeconds);
    return loop_->scene();
}

void ViewStage::run(float seconds) {
    // Steps frames of a sixtieth of a second until the time is reached, about 36 for 0.6 seconds
    // and none for 0. The stage's clock is not moved here.
    for (float t = 0; t < seconds; t += 1.0f / 60) loop_->step();
}

}  // namespace bp::testing
