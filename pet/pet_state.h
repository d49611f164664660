// The Bobblepip's saved state and the pure rules over it: growth and level-ups, the reset
// after a death, neglect, grain tiers and points, the first locked skin or background.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace bp {

struct PetState {
    std::string myName;
    int myLevel = 1;
    int myEx = 0;
    int myExMax = 25;
    float mySize = 0.2f;
    std::optional<UtcTime> myStartTime;  // when the pet was last given a name, if ever; recorded only
    int myKometubuCount = 0;
    UtcTime myTime{};
    std::vector<bool> kisekae;  // unlocked skins
    int myKisekae = 0;          // 0: none, n: skin n - 1
    std::vector<bool> getBg;    // unlocked backgrounds
    int myBg = 0;
    UtcTime lastLogin{};
};

namespace pet {

inline constexpr int MaxKometubu = 50;
inline constexpr std::chrono::seconds RESPAWN_TIME{60};
inline constexpr std::chrono::hours kDeathNeglect{24 * 3};
inline constexpr std::chrono::hours kAngryNeglect{2};
inline constexpr std::chrono::hours kDailyGiftInterval{24};
inline constexpr float kMaxSize = 0.85f;
inline constexpr float kSizePerLevel = 0.05f;

// The pet after a death: unnamed, level 1, 0 of 100, size 0.1.
inline constexpr int kRebornExMax = 100;
inline constexpr float kRebornSize = 0.1f;

// Each level-up unlocks one skin, so the skins bound the levels.
inline int topLevel(int skinCount) { return skinCount + 1; }

// The level-up at the end of a growth check; returns whether it happened.
bool levelUpIfDue(PetState& state, int skinCount);
void reset(PetState& state);

// Neglect runs from the last respawn alone: the respawn stands still only while the store is
// full, so that is how long the pet has gone unfed. A new name does not feed it.
std::chrono::milliseconds neglect(const PetState& state, UtcTime now);

// A grain's tier: the worn skin sets the base, an upgrade adds one.
inline int grainTier(int myKisekae, bool upgraded) { return myKisekae / 5 + (upgraded ? 1 : 0); }
int grainPoints(int tier);

// First false flag in list order.
std::optional<int> firstLocked(const std::vector<bool>& flags);

}  // namespace pet
}  // namespace bp
