// The Bobblepip itself: the status display, the growth check after each feeding with its
// level-up, the death after three days of neglect, and naming.
#pragma once

#include <string>

namespace bp {

class PetMode;
struct GameContext;

class Bobblepip {
public:
    static constexpr float kGrowthDelaySeconds = 0.25f;
    static constexpr float kBounceSeconds = 0.1f;
    static constexpr float kBounceGrowth = 0.1f;
    static constexpr float kTestDelaySeconds = 0.2f;
    static constexpr float kEffectSeconds = 1.0f;

    explicit Bobblepip(PetMode& pet);

    void BobblepipModeStart();
    void BobblepipStatePrint();
    // The growth check of one fed grain: a bounce, then the level-up test 0.45 s after feeding.
    void Eff();
    void Die();

    void InputTextEnterBobblepip_First();
    void InputTextEnterBobblepip_First_();
    // The rename field of the settings page: its text confirmed.
    void InputTextBobblepipEnter(const std::string& typed);

    bool named() const;
    // What the status panel and the speech show as the name: a localised hint until it is named.
    std::string shownPetName() const;

private:
    void bounce();
    void stampNamingTime();
    void levelUpIfDue();
    void showParts(int level);

    PetMode& pet_;
    GameContext& context_;
};

}  // namespace bp
