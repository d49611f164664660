// The settings page: volumes, vibration (where the device has it), language, the player's
// name, games started, best score and the balance; filled each time the page opens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "localisation/fixed_texts.h"
#include "context/peers.h"
#include "platform/core/input.h"
#include "platform/ui/widgets.h"

namespace bp {

class SceneHub;
struct GameContext;

class SettingsPage : public PetNameLabel {
public:
    SettingsPage(GameContext& context, SceneHub& gameManager, ui::Node& page, PetPeer& pet);

    void ConfigStart();
    void BGM_SE_VolChange();
    void InputName();
    void InputTextEnter();
    void LanguageChange();
    void VibrationChange();
    // Returns true when a control used the input.
    bool frame(const InputFrame& input);

    ui::Slider& bgmSlider() { return *bgm_slider; }
    ui::TextField& nameField() { return *inputField; }
    const ui::NodePtr& nameText() const { return nameInput; }
    const ui::NodePtr& languageText() const { return localiseText; }
    void writeCounters();
    void showName(const std::string& name) { nameInput->txt().text = name; }
    // The pet's rename field.
    void InputNameBobblepip();
    void InputTextBobblepipEnter();
    void showPetName(const std::string& name) override { nameInputBobblepip->txt().text = name; }
    ui::TextField& petNameField() { return *inputFieldBobblepip; }

private:
    struct RowHeights {
        float caption, field;
    };
    std::pair<std::unique_ptr<ui::TextField>, ui::NodePtr> nameRow(ui::Node& page, FixedText caption,
                                                                   const char* okName, const char* shownName,
                                                                   RowHeights heights, std::function<void()> edited,
                                                                   std::function<void()> confirmed);

    GameContext& context_;
    SceneHub& gameManager_;
    PetPeer& pet_;
    std::unique_ptr<ui::Slider> bgm_slider, se_slider;
    std::unique_ptr<ui::TextField> inputField, inputFieldBobblepip;
    void showVibration();

    ui::NodePtr nameInput, nameInputBobblepip, localiseText, moneyText, tryText, highScoreText;
    ui::NodePtr vibrationOn_, vibrationOff_;  // one of them shows, by the setting
};

}  // namespace bp
