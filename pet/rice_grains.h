// Rice grains: creation with their tier, the respawn of one grain a minute up to 50 (with
// the catch-up after days away), the counter, countdown and meter, and feeding.
#pragma once

#include <list>
#include <memory>

#include "platform/ui/node.h"

namespace bp {

class PetMode;
struct GameContext;
class RiceGrains;

// One grain lying in the room.
class Kometubu {
public:
    static constexpr float kTouchSize = 70;

    Kometubu(RiceGrains& owner, ui::NodePtr root, ui::NodePtr img);
    ~Kometubu();
    Kometubu(const Kometubu&) = delete;
    Kometubu& operator=(const Kometubu&) = delete;

    void Init(bool rare);
    void Touch();

    const ui::NodePtr& node() const { return root_; }
    const ui::NodePtr& img() const { return img_; }
    int tier = 0;
    int point = 1;
    bool touch = false;

private:
    RiceGrains& grains_;
    ui::NodePtr root_, img_;
};

class RiceGrains {
public:
    static constexpr float kTurnSeconds = 0.1f;
    static constexpr float kFlySeconds = 0.25f;
    static constexpr float kFlipSeconds = 0.25f;
    static constexpr float kMouthSeconds = 0.5f;

    explicit RiceGrains(PetMode& pet);

    void KometubuCriate(bool rare);
    void CreateNewKometubu();
    // One respawn step per whole minute since the last one, while the store has room.
    void respawn();
    void PritnKome();
    void Kometubu(bp::Kometubu& grain);
    void KomeMeterTap();

    static std::string grainPicture(int tier);
    const std::list<bp::Kometubu>& kometubuList() const { return list_; }

    PetMode& pet;
    bool isKomeMeter = false;

private:
    GameContext& context_;
    void remove(const bp::Kometubu* grain);
    void wakeForCountdown(double secondsLeft);

    std::list<bp::Kometubu> list_;
};

}  // namespace bp
