#include "pet/pet_state.h"

#include <algorithm>
#include <array>

#include "savedata/save_keys.h"

namespace bp::pet {

bool levelUpIfDue(PetState& state, int skinCount) {
    if (state.myEx < state.myExMax || state.myLevel >= topLevel(skinCount)) return false;
    // Surplus points are dropped: 120 of 100 leaves 0, and the next level needs 200.
    state.myEx = 0;
    state.myExMax *= 2;
    state.mySize = std::clamp(state.mySize + kSizePerLevel, 0.0f, kMaxSize);
    state.myLevel += 1;
    return true;
}

void reset(PetState& state) {
    state.mySize = kRebornSize;
    state.myExMax = kRebornExMax;
    state.myName = std::string(keys::kPlaceholderName);
    state.myLevel = 1;
    state.myEx = 0;
}

std::chrono::milliseconds neglect(const PetState& state, UtcTime now) {
    return now - state.myTime;
}

int grainPoints(int tier) {
    static constexpr std::array<int, 5> kPoints{1, 5, 100, 500, 2000};
    // Skin 24 with an upgrade makes tier 4 + 1 = 5, past the table, so it earns the last entry,
    // 2000.
    return kPoints[static_cast<std::size_t>(std::clamp(tier, 0, static_cast<int>(kPoints.size()) - 1))];
}

std::optional<int> firstLocked(const std::vector<bool>& flags) {
    const auto it = std::find(flags.begin(), flags.end(), false);
    if (it == flags.end()) return std::nullopt;
    return static_cast<int>(it - flags.begin());
}

}  // namespace bp::pet
