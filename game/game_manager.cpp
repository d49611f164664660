#include "game/game_manager.h"

#include <utility>

#include "ads/ad_controller.h"
#include "kit/format.h"
#include "kit/share.h"
#include "kit/ui_kit.h"
#include "savedata/save_keys.h"
#include "shell/credits_page.h"
#include "shell/name_entry.h"
#include "shell/settings_page.h"
#include "shell/title_menu.h"
#include "shell/turn_upright_view.h"
#include "shell/waiting_view.h"
#include "board/gui_manager.h"
#include "board/tokyo_manager.h"
#include "book/popup_manager.h"
#include "book/sushi_book.h"
#include "content/display_name.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "pet/backgrounds.h"
#include "pet/pet_mode.h"
#include "pet/rewards.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"

namespace bp {

GameManager::GameManager(GameContext& context, const Services& services, Data& data, SceneControllers controllers)
    : SceneHub(data, context.language),
      graphController(context.navigation),
      popupManager(controllers.popupManager),
      tokyoManager(&controllers.tokyoManager),
      gUIManager(&controllers.gUIManager),
      backendController(&controllers.backendController),
      waiting(&controllers.waiting),
      context_(context),
      controllers_(controllers),
      forcedLanguage_(services.forcedLanguage) {
    for (int i = 0; i < rules::kSushiCount; ++i) bobblepipSp.push_back(content::SushiContent::piecePicture(i));
}

GameManager::~GameManager() = default;

void GameManager::buildShell() {
    buildStartPage();
    controllers_.adController.Init(*this, *tokyoManager);
    controllers_.adController.riceReward = [this] { controllers_.pet.rewards->KomeHousyu(); };
    defineMessagePopup(context_);
    defineBookAndPetPopups(context_);
    graphController.addNode("Game", [this] { controllers_.titleMenu.showMenuBar(false); });
}

void GameManager::buildStartPage() {
    ui::Node& page = controllers_.titleMenu.page(0);
    auto logo = ui::Node::image("title", "", 600, 279);
    logo->localPosition = {0, 330, 0};
    page.addChild(logo);
    context_.localiser.addTitleLogo(logo);
    auto mascot = ui::Node::image("mascot", "pieces/piece_1_3", 240, 240);
    mascot->localPosition = {0, 40, 0};
    page.addChild(mascot);
    page.addChild(textButton(context_.buttons, context_.localiser, "startPlay", FixedText::StartPlay,
                             {.primary = true, .width = 380, .height = 120, .textSize = 48}, {0, -200, 0},
                             [this] { startPuzzleGame(); }));
    page.addChild(textButton(context_.buttons, context_.localiser, "startRanking", FixedText::StartRanking,
                             {.width = 300, .height = 86}, {0, -330, 0},
                             [this] { controllers_.ranking.RankingOpen(); }));
    page.addChild(textButton(context_.buttons, context_.localiser, "startBook", FixedText::StartBook,
                             {.width = 300, .height = 86}, {0, -435, 0},
                             [this] { controllers_.sushiBook.BookOpen(); }));
}

void GameManager::Start() {
    context_.saved =
        loadSavedState(context_.store, context_.clock,
                       ArrayLengths{.sushi = bobblepipSp.size(),
                                    .skins = static_cast<std::size_t>(context_.tables.skinCount()),
                                    .backgrounds = static_cast<std::size_t>(context_.tables.backgroundCount())});
    controllers_.pet.loadFlags(context_.saved);
    controllers_.pet.loadPet(context_.saved);
    controllers_.pet.createSavedGrains();
    if (backendController->waitsForLogin()) WaitStart(true, "Loading");
    USER_NAME = context_.saved.USER_NAME;
    tryCount = context_.saved.tryCount;
    isFirstInfo = context_.saved.isFirstInfo;
    highScore = context_.saved.highScore;
    housyu = context_.saved.housyu;
    BGMVol = context_.saved.BGMVol;
    SEVol = context_.saved.SEVol;
    vibrationOn = context_.saved.vibration;
    controllers_.pet.loadBackground(context_.saved);
    context_.audio.setBgmBaseVolume(BGMVol);
    context_.audio.setSeBaseVolume(SEVol);
    tokyoManager->Init();
    gUIManager->Init();
    popupManager.Init(*this, controllers_.pet);
    context_.audio.playBgm("BGM/oping", {.volumeRate = 1, .loop = true});
    LANGUAGE = startLanguage(forcedLanguage_, context_.saved.LANGUAGE, context_.desktop.preferredLocale());
    if (!forcedLanguage_ && !context_.saved.LANGUAGE) DeviceLanguage();
    context_.localiser.Localise();
    controllers_.nameEntry.showLanguageName();
    isFirstName = context_.saved.isFirstName;
    if (isFirstName) {
        controllers_.titleMenu.titleView(0).show();
        graphController.enter(TitleMenu::nodeName(0));
    } else {
        controllers_.titleMenu.showBackdrop(true);
        controllers_.nameEntry.view().show();
    }
    backendController->Init(*this, controllers_.ranking);
    if (dataManager.retry) {
        const bool larger = std::exchange(dataManager.retryLargerBoard, false);
        startPuzzleGame(larger);
    } else if (auto replay = std::exchange(dataManager.replay, std::nullopt)) {
        startReplay(*replay);
    } else if (std::exchange(dataManager.reopenRanking, false) && isFirstName) {
        controllers_.ranking.RankingOpen();
    }
    start = true;
    Log::info("ゲームシーン開始");
    controllers_.pet.backgrounds->dailyGift();
}

void GameManager::Update() {
    if (!start) return;
    reportDamagedSave();
    controllers_.pet.Update();
}

// Once the waiting view is free, so the login's "Loading" does not cover it.
void GameManager::reportDamagedSave() {
    if (!context_.store.damageToReport() || waiting->shown()) return;
    context_.store.damageReported();
    notice(context_.localiser.fixed(FixedText::SaveRecovered));
}

bool GameManager::handleInput(const InputFrame& input) {
    if (controllers_.ranking.shown() && !context_.popups.anyShown()) {
        const bool used = context_.buttons.handle(input, context_.scene);
        return controllers_.ranking.frame(input) || used;
    }
    // A drag that starts on a slider or in a text field is not a page flick; one that starts
    // on a button still is (the button only clicks when released on it).
    bool widgetUsed = controllers_.nameEntry.frame(input);
    widgetUsed = controllers_.settings.frame(input) || widgetUsed;
    widgetUsed = controllers_.pet.frame(input) || widgetUsed;
    const bool buttonUsed = context_.buttons.handle(input, context_.scene);
    controllers_.titleMenu.frame(input, widgetUsed);
    return widgetUsed || buttonUsed;
}

void GameManager::DeviceLanguage() {
    const std::string systemName = systemLanguageName(context_.desktop.preferredLocale());
    Log::info("言語ローカライズ：" + systemName);
    LANGUAGE = languageFromSystemName(systemName);
    save(context_.store, keys::LANGUAGE, LANGUAGE);
}

void GameManager::advanceLanguage() {
    LANGUAGE = (LANGUAGE + 1) % kLanguageCount;
    save(context_.store, keys::LANGUAGE, LANGUAGE);
}

void GameManager::WaitStart(bool show, const std::string& text) { waiting->WaitStart(show, text); }
void GameManager::notice(const std::string& text) { waiting->notice(text); }
void GameManager::notice(const std::string& text, std::function<void()> then) {
    waiting->notice(text, std::move(then));
}

void GameManager::hideTitleViews() { controllers_.titleMenu.hideAll(); }

// The first-play information is a view like the others: it pops in and out the same way.
void GameManager::showFirstInfo() { gUIManager->firstInfoView->show(); }
void GameManager::hideFirstInfo() { gUIManager->firstInfoView->hide(); }

void GameManager::ConfigStart() { controllers_.settings.ConfigStart(); }

void GameManager::startPuzzleGame(bool largerStart) {
    if (askingForGame_ || tokyoManager->isGameStart) return;
    askingForGame_ = true;
    backendController->RequestGame(largerStart, [this, largerStart](std::optional<IssuedGame> game) {
        askingForGame_ = false;
        if (game) tokyoManager->PlayIssuedGame(game->gameId, game->seed);
        beginPuzzleGame(largerStart);
    });
}

void GameManager::beginLocalPuzzleGame(bool largerStart) {
    if (!askingForGame_) beginPuzzleGame(largerStart);
}

void GameManager::watchReplay(const api::GameReplay& replay) {
    dataManager.replay = replay;
    LoadScene();
}

void GameManager::closeReplay() {
    context_.audio.stopBgm();
    dataManager.reopenRanking = true;
    LoadScene();
}

void GameManager::startReplay(const api::GameReplay& replay) {
    graphController.enter("Game");
    if (!tokyoManager->PlayReplay(replay.seed, replay.largerStart, replay.transcript)) {
        graphController.enter(TitleMenu::nodeName(0));
        controllers_.titleMenu.titleView(0).show();
        return notice(context_.localiser.fixed(FixedText::ReplayUnavailable));
    }
    gUIManager->showReplayBar(shownName(replay.displayName));
    // A replay waits for no login: its controls take taps from its first frame.
    waiting->hideAtOnce();
}

void GameManager::beginPuzzleGame(bool largerStart) {
    graphController.enter("Game");
    tokyoManager->FirstGameStart(largerStart);
}

bool GameManager::overlayShown() const {
    return context_.popups.anyShown() || waiting->shown() || controllers_.nameEntry.view().shown() ||
           controllers_.ranking.shown() || controllers_.pet.overlayShown() || controllers_.sushiBook.shown() ||
           controllers_.turnUpright.shown();
}

// The name as saved: the in-memory name without the two spaces added for the backend.
std::string GameManager::savedUserName() const {
    std::string_view name = USER_NAME;
    if (name.ends_with(kNameSuffix)) name.remove_suffix(kNameSuffix.size());
    return std::string(name);
}

bool GameManager::refusesName(const std::string& typed) {
    const auto problem = content::displayNameProblem(typed + std::string(kNameSuffix));
    if (!problem) return false;
    notice(context_.localiser.fixed(*problem == content::DisplayNameProblem::Blank ? FixedText::NameBlank
                                                                                   : FixedText::NameRefused));
    return true;
}

void GameManager::confirmUserName(const std::string& typed) {
    const std::string old = USER_NAME;
    USER_NAME = typed;
    save(context_.store, keys::USER_NAME, USER_NAME);
    USER_NAME += kNameSuffix;
    if (old != USER_NAME) backendController->UpdateUserName();
}

void GameManager::acceptFirstName(const std::string& typed) {
    USER_NAME = typed;
    save(context_.store, keys::USER_NAME, USER_NAME);
    showUserName(typed);
    USER_NAME += kNameSuffix;
    isFirstName = true;
    save(context_.store, keys::isFirstName, true);
    backendController->UpdateUserName();
}

void GameManager::completeFirstRun() {
    isFirstName = true;
    save(context_.store, keys::isFirstName, true);
}

void GameManager::FirstNameEnd() { controllers_.nameEntry.FirstNameEnd(); }

void GameManager::showUserName(const std::string& name) { controllers_.settings.showName(name); }

void GameManager::applyAndSaveVolumes() {
    context_.audio.setBgmBaseVolume(BGMVol);
    context_.audio.setSeBaseVolume(SEVol);
    save(context_.store, keys::BGMVol, BGMVol);
    save(context_.store, keys::SEVol, SEVol);
}

void GameManager::vibrate(int milliseconds) {
    if (vibrationOn && SEVol > 0 && context_.desktop.canVibrate()) context_.desktop.vibrate(milliseconds);
}

void GameManager::setVibration(bool on) {
    vibrationOn = on;
    save(context_.store, keys::vibration, on);
}

void GameManager::Twitter() {
    const std::string text = shareText(LANGUAGE, tokyoManager->rules().score());
    if (context_.desktop.share(text, context_.links.webSite)) notice(context_.localiser.fixed(FixedText::ShareCopied));
}

void GameManager::saveTryCount() { save(context_.store, keys::tryCount, tryCount); }
void GameManager::saveIsFirstInfo() { save(context_.store, keys::isFirstInfo, isFirstInfo); }
void GameManager::saveHighScore() { save(context_.store, keys::highScore, highScore); }
void GameManager::saveHousyu() { save(context_.store, keys::housyu, housyu); }
void GameManager::saveIsNewPop(bool value) { save(context_.store, keys::isNewPop, value); }

void GameManager::saveReached(const std::array<bool, rules::kSushiCount>& reached) {
    save(context_.store, keys::getNigiri_, std::vector<bool>(reached.begin(), reached.end()));
}

}  // namespace bp
