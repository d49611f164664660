#include "shell/settings_page.h"

#include <tuple>

#include "kit/format.h"
#include "kit/ui_kit.h"
#include "context/game_context.h"
#include "context/scene_hub.h"

namespace bp {
namespace {

constexpr float kSliderWidth = 400;
// A name row: the field, then its OK button, clear of each other and of the panel's rim.
constexpr float kFieldWidth = 380, kFieldX = -80;
constexpr float kOkWidth = 170, kOkX = 205;
constexpr float kLeft = -250;
// The vibration toggle sits on the sound effects' caption row, at its right.
constexpr ButtonStyle kToggleStyle{.width = 250, .height = 56, .textSize = 26};
constexpr ui::Vec3 kToggleAt{165, 300, 0};

ui::NodePtr rowLabel(Localiser& localiser, FixedText text, float y) {
    auto node = label("rowLabel", "", 30, palette::kInk, {kLeft, y, 0});
    node->txt().align = ui::Align::Left;
    return localiser.bind(node, text);
}

}  // namespace

// A row for a name: its caption, the field with its OK button below it, and the name as it is
// now below them. `edited` follows each change of the field; `confirmed` its OK and Enter.
std::pair<std::unique_ptr<ui::TextField>, ui::NodePtr> SettingsPage::nameRow(ui::Node& page, FixedText caption,
                                                                             const char* okName, const char* shownName,
                                                                             RowHeights heights,
                                                                             std::function<void()> edited,
                                                                             std::function<void()> confirmed) {
    auto& localiser = context_.localiser;
    page.addChild(rowLabel(context_.localiser, caption, heights.caption));
    const float fieldY = heights.field;
    auto field = bp::nameField(context_.desktop, context_.buttons, localiser, kFieldWidth, 76);
    field->root()->localPosition = {kFieldX, fieldY, 0};
    field->onChange = [edited](const std::string&) { edited(); };
    field->onSubmit = [confirmed](const std::string&) { confirmed(); };
    page.addChild(field->root());
    page.addChild(textButton(context_.buttons, localiser, okName, FixedText::NameConfirm,
                             {.primary = true, .width = kOkWidth, .height = 76, .textSize = 28}, {kOkX, fieldY, 0},
                             std::move(confirmed)));
    auto shown = localiser.followFont(label(shownName, "", 30, palette::kSoftInk, {0, fieldY - 60, 0}));
    page.addChild(shown);
    return {std::move(field), shown};
}

SettingsPage::SettingsPage(GameContext& context, SceneHub& gameManager, ui::Node& page, PetPeer& pet)
    : context_(context), gameManager_(gameManager), pet_(pet) {
    auto& localiser = context_.localiser;
    page.addChild(panel("settingsPanel", 640, 1000, {0, 20, 0}));

    page.addChild(rowLabel(context_.localiser, FixedText::SettingsMusic, 420));
    bgm_slider = std::make_unique<ui::Slider>(kSliderWidth, 24);
    bgm_slider->root()->localPosition = {0, 370, 0};
    bgm_slider->onChange = [this](float) { BGM_SE_VolChange(); };
    page.addChild(bgm_slider->root());

    page.addChild(rowLabel(context_.localiser, FixedText::SettingsEffects, 300));
    se_slider = std::make_unique<ui::Slider>(kSliderWidth, 24);
    se_slider->root()->localPosition = {0, 250, 0};
    se_slider->onChange = [this](float) { BGM_SE_VolChange(); };
    page.addChild(se_slider->root());
    vibrationOn_ = textButton(context_.buttons, localiser, "vibrationOn", FixedText::SettingsVibrationOn, kToggleStyle,
                              kToggleAt, [this] { VibrationChange(); });
    vibrationOff_ = textButton(context_.buttons, localiser, "vibrationOff", FixedText::SettingsVibrationOff,
                               kToggleStyle, kToggleAt, [this] { VibrationChange(); });
    page.addChild(vibrationOn_);
    page.addChild(vibrationOff_);
    showVibration();

    page.addChild(rowLabel(context_.localiser, FixedText::SettingsLanguage, 170));
    ui::NodePtr caption;
    page.addChild(plainButton(
        context_.buttons, "language", "", {.width = 360, .height = 80, .textSize = 32}, {40, 110, 0},
        [this] { LanguageChange(); }, &caption));
    localiseText = localiser.followFont(caption);
    page.addChild(ui::Node::image("globe", "ui/language", 56, 56)).localPosition = {-200, 110, 0};

    std::tie(inputField, nameInput) = nameRow(
        page, FixedText::SettingsPlayerName, "nameOk", "nameInput", {20, -40}, [this] { InputName(); },
        [this] { InputTextEnter(); });
    std::tie(inputFieldBobblepip, nameInputBobblepip) = nameRow(
        page, FixedText::SettingsPetName, "petNameOk", "nameInputBobblepip", {-160, -215},
        [this] { InputNameBobblepip(); }, [this] { InputTextBobblepipEnter(); });

    tryText = label("tryText", "", 28, palette::kInk, {0, -335, 0});
    highScoreText = label("highScoreText", "", 28, palette::kInk, {0, -380, 0});
    moneyText = label("moneyText", "", 28, palette::kGold, {0, -425, 0});
    page.addChild(tryText);
    page.addChild(highScoreText);
    page.addChild(moneyText);
}

// A placeholder name is not put into a field: typing there would append to it.
void SettingsPage::ConfigStart() {
    const std::string shown = shownName(gameManager_.savedUserName());
    inputField->setText(shown);
    nameInput->txt().text = shown;
    const std::string petName = shownName(pet_.petName());
    inputFieldBobblepip->setText(petName);
    nameInputBobblepip->txt().text = petName;
    bgm_slider->setValue(gameManager_.BGMVol);
    se_slider->setValue(gameManager_.SEVol);
    showVibration();
    context_.localiser.write(*localiseText, std::string(languageName(gameManager_.LANGUAGE)));
    moneyText->txt().text = "POINT : " + formatN0(gameManager_.MONEY) + "分";
    writeCounters();
}

void SettingsPage::writeCounters() {
    auto& localiser = context_.localiser;
    localiser.write(*tryText, localiser.LocaliseOther(1) + ":" + formatN0(gameManager_.tryCount));
    localiser.write(*highScoreText, localiser.LocaliseOther(2) + ":" + formatN0(gameManager_.highScore) + "分");
}

void SettingsPage::BGM_SE_VolChange() {
    gameManager_.BGMVol = bgm_slider->value();
    gameManager_.SEVol = se_slider->value();
    gameManager_.applyAndSaveVolumes();
}

void SettingsPage::VibrationChange() {
    gameManager_.setVibration(!gameManager_.vibrationOn);
    showVibration();
}

void SettingsPage::showVibration() {
    const bool offered = context_.desktop.canVibrate();
    vibrationOn_->active = offered && gameManager_.vibrationOn;
    vibrationOff_->active = offered && !gameManager_.vibrationOn;
}

void SettingsPage::InputName() { nameInput->txt().text = inputField->text(); }

void SettingsPage::InputTextEnter() {
    inputField->blur();
    if (gameManager_.refusesName(inputField->text())) return;
    gameManager_.confirmUserName(inputField->text());
    nameInput->txt().text = inputField->text();
}

void SettingsPage::InputNameBobblepip() { nameInputBobblepip->txt().text = inputFieldBobblepip->text(); }

void SettingsPage::InputTextBobblepipEnter() {
    inputFieldBobblepip->blur();
    pet_.InputTextBobblepipEnter(inputFieldBobblepip->text());
    nameInputBobblepip->txt().text = inputFieldBobblepip->text();
}

void SettingsPage::LanguageChange() {
    gameManager_.advanceLanguage();
    context_.localiser.write(*localiseText, std::string(languageName(gameManager_.LANGUAGE)));
    context_.localiser.Localise();
    writeCounters();
}

bool SettingsPage::frame(const InputFrame& input) {
    bool used = bgm_slider->handle(input, context_.scene);
    used = se_slider->handle(input, context_.scene) || used;
    used = inputFieldBobblepip->handle(input, context_.scene) || used;
    return inputField->handle(input, context_.scene) || used;
}

}  // namespace bp
