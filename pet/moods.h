// Touch reactions: the mood of the pet's level and neglect (angry shake, normal sway, glad
// hop), its sounds and part slots, ending in the speech popup.
#pragma once

#include "platform/ui/node.h"

namespace bp {

class PetMode;
struct GameContext;

class Moods {
public:
    static constexpr ui::Color kSpeechColor{0.3f, 0.4f, 1, 1};
    static constexpr ui::Color kAngryColor{1, 0, 0, 1};
    static constexpr ui::Color kNormalColor{0.6f, 0.5f, 1, 1};
    static constexpr ui::Color kGladColor{1, 0.3f, 0.7f, 1};
    static constexpr float kMarkSeconds = 1.0f;

    explicit Moods(PetMode& pet);

    void BobblepipTouch();
    void Ikari(int mess);
    void Normal(int mess);
    void Grad(int mess);

    bool isMove = false;

private:
    // The common frame: returns false when a reaction already runs.
    bool begin(std::initializer_list<const char*> sounds, std::initializer_list<int> parts);
    void finish(int mess, ui::Color color);

    PetMode& pet_;
    GameContext& context_;
};

}  // namespace bp
