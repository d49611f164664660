#include "app/shell/settings_page.h"

#include "app/kit/format.h"
#include "app/game_manager.h"
#include "app/kit/ui_kit.h"
#include "pet/bobblepip.h"
#include "pet/pet_mode.h"

namespace bp {
namespace {

constexpr float kSliderWidth = 400;
// A name row: the field, then its OK button, clear of each other and of the panel's rim.
constexpr float kFieldWidth = 380, kFieldX = -80;
// Both are centred on their x: the field spans -80 ± 190, so -270 to 110, and the button 205 ± 85,
// so 120 to 290. That leaves a gap of 10 between them and 30 to the panel's edge at 320.
constexpr float kOkWidth = 170, kOkX = 205;
constexpr float kLeft = -250;

ui::NodePtr rowLabel(GameManager& gameManager, FixedText text, float y) {
    auto node = label("rowLabel", "", 30, palette::kInk, {kLeft, y, 0});
    node->txt().align = ui::Align::Left;
    return gameManager.localiser.bind(node, text);
}

}  // namespace

SettingsPage::SettingsPage(GameManager& gameManager, ui::Node& page) : gameManager_(gameManager) {
    auto& localiser = gameManager.localiser;
    page.addChild(panel("settingsPanel", 640, 1000, {0, 20, 0}));

    page.addChild(rowLabel(gameManager, FixedText::SettingsMusic, 420));
    bgm_slider = std::make_unique<ui::Slider>(kSliderWidth, 24);
    bgm_slider->root()->localPosition = {0, 370, 0};
    bgm_slider->onChange = [this](float) { BGM_SE_VolChange(); };
    page.addChild(bgm_slider->root());

    page.addChild(rowLabel(gameManager, FixedText::SettingsEffects, 300));
    se_slider = std::make_unique<ui::Slider>(kSliderWidth, 24);
    se_slider->root()->localPosition = {0, 250, 0};
    se_slider->onChange = [this](float) { BGM_SE_VolChange(); };
    page.addChild(se_slider->root());

    page.addChild(rowLabel(gameManager, FixedText::SettingsLanguage, 170));
    ui::NodePtr caption;
    page.addChild(plainButton(gameManager.buttons, "language", "", {.width = 360, .height = 80, .textSize = 32},
                              {40, 110, 0}, [this] { LanguageChange(); }, &caption));
    localiseText = localiser.followFont(caption);
    page.addChild(ui::Node::image("globe", "ui/language", 56, 56)).localPosition = {-200, 110, 0};

    page.addChild(rowLabel(gameManager, FixedText::SettingsPlayerName, 20));
    inputField = bp::nameField(gameManager.desktop, gameManager.buttons, localiser, kFieldWidth, 76);
    inputField->root()->localPosition = {kFieldX, -40, 0};
    inputField->onChange = [this](const std::string&) { InputName(); };
    inputField->onSubmit = [this](const std::string&) { InputTextEnter(); };
    page.addChild(inputField->root());
    page.addChild(textButton(gameManager.buttons, localiser, "nameOk", FixedText::NameConfirm,
                             {.primary = true, .width = kOkWidth, .height = 76, .textSize = 28}, {kOkX, -40, 0},
                             [this] { InputTextEnter(); }));
    nameInput = localiser.followFont(label("nameInput", "", 30, palette::kSoftInk, {0, -100, 0}));
    page.addChild(nameInput);

    page.addChild(rowLabel(gameManager, FixedText::SettingsPetName, -160));
    inputFieldBobblepip = bp::nameField(gameManager.desktop, gameManager.buttons, localiser, kFieldWidth, 76);
    inputFieldBobblepip->root()->localPosition = {kFieldX, -215, 0};
    inputFieldBobblepip->onChange = [this](const std::string&) { InputNameBobblepip(); };
    inputFieldBobblepip->onSubmit = [this](const std::string&) { InputTextBobblepipEnter(); };
    page.addChild(inputFieldBobblepip->root());
    page.addChild(textButton(gameManager.buttons, localiser, "petNameOk", FixedText::NameConfirm,
                             {.primary = true, .width = kOkWidth, .height = 76, .textSize = 28}, {kOkX, -215, 0},
                             [this] { InputTextBobblepipEnter(); }));
    nameInputBobblepip = localiser.followFont(label("nameInputBobblepip", "", 30, palette::kSoftInk, {0, -275, 0}));
    page.addChild(nameInputBobblepip);

    tryText = label("tryText", "", 28, palette::kInk, {0, -335, 0});
    highScoreText = label("highScoreText", "", 28, palette::kInk, {0, -380, 0});
    moneyText = label("moneyText", "", 28, palette::kGold, {0, -425, 0});
    page.addChild(tryText);
    page.addChild(highScoreText);
    page.addChild(moneyText);
}

// A placeholder name is not put into a field: typing there would append to it.
void SettingsPage::ConfigStart() {
    // One string goes to both the field and the text below it, so the two agree when the page
    // opens.
    const std::string shown = shownName(gameManager_.savedUserName());
    inputField->setText(shown);
    nameInput->txt().text = shown;
    const std::string petName = shownName(gameManager_.pet->state.myName);
    inputFieldBobblepip->setText(petName);
    nameInputBobblepip->txt().text = petName;
    bgm_slider->setValue(gameManager_.BGMVol);
    se_slider->setValue(gameManager_.SEVol);
    gameManager_.localiser.write(*localiseText, std::string(languageName(gameManager_.LANGUAGE)));
    moneyText->txt().text = "POINT : " + formatN0(gameManager_.MONEY) + "分";
    writeCounters();
}

// The localised word is baked into each string together with the number, so this must run again
// when either of them changes.
void SettingsPage::writeCounters() {
    auto& localiser = gameManager_.localiser;
    localiser.write(*tryText, localiser.LocaliseOther(1) + ":" + formatN0(gameManager_.tryCount));
    localiser.write(*highScoreText, localiser.LocaliseOther(2) + ":" + formatN0(gameManager_.highScore) + "分");
}

// Both sliders share this handler. Moving one writes both volumes, the other with the value its
// slider already has, so the sliders must hold the current volumes before the player moves one.
void SettingsPage::BGM_SE_VolChange() {
    gameManager_.BGMVol = bgm_slider->value();
    gameManager_.SEVol = se_slider->value();
    gameManager_.applyAndSaveVolumes();
}

// Runs on each change of the field and touches just the text below it; the name is handed on by
// `InputTextEnter`.
void SettingsPage::InputName() { nameInput->txt().text = inputField->text(); }

void SettingsPage::InputTextEnter() {
    inputField->blur();
    gameManager_.confirmUserName(inputField->text());
    // The field is read again after the confirmation, so the text shows what the field holds at
    // that point.
    nameInput->txt().text = inputField->text();
}

void SettingsPage::InputNameBobblepip() { nameInputBobblepip->txt().text = inputFieldBobblepip->text(); }

// Same steps as for the player's name, but the name goes to the pet object, which does its own
// handling of it.
void SettingsPage::InputTextBobblepipEnter() {
    inputFieldBobblepip->blur();
    gameManager_.pet->bobblepip->InputTextBobblepipEnter(inputFieldBobblepip->text());
    nameInputBobblepip->txt().text = inputFieldBobblepip->text();
}

void SettingsPage::LanguageChange() {
    // Advancing comes first because the name written next is looked up from `LANGUAGE`. The
    // counters are rewritten last, as their words come from the localiser but are not bound to it.
    gameManager_.advanceLanguage();
    gameManager_.localiser.write(*localiseText, std::string(languageName(gameManager_.LANGUAGE)));
    gameManager_.localiser.Localise();
    writeCounters();
}

bool SettingsPage::frame(const InputFrame& input) {
    // Each `handle` call stands to the left of `||`, so a control gets the input even when an
    // earlier one has used it. With `used` on the left, short-circuiting would skip the remaining
    // controls.
    bool used = bgm_slider->handle(input, gameManager_.scene);
    used = se_slider->handle(input, gameManager_.scene) || used;
    used = inputFieldBobblepip->handle(input, gameManager_.scene) || used;
    return inputField->handle(input, gameManager_.scene) || used;
}

}  // namespace bp
