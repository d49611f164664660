// The three rewards of the pet mode: gifts banked from puzzle games claimed as grains, the
// rice advertisement's rare grains, and the skin unlocked by each level-up.
#pragma once

namespace bp {

class PetMode;
struct GameContext;

class Rewards {
public:
    static constexpr float kPulseSeconds = 0.6f;

    explicit Rewards(PetMode& pet);

    void Present();
    void KomeHousyu();
    void Housyu();
    // The gift panel: shown while gifts wait, its button pulsing when `animate`.
    void showGiftPanel(bool animate);
    bool buttonAnimating() const;

private:
    void pulse();

    PetMode& pet_;
    GameContext& context_;
    bool animating_ = false;
    bool pulsing_ = false;
};

}  // namespace bp
