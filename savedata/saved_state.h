// Everything the game reads from the save store at start-up, decoded, bounded and checked in
// one go before the caller installs any of it into the controllers.
#pragma once

#include "platform/core/clock.h"
#include "platform/store/save_store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bp {

// How many sushi pieces, skins and backgrounds the content supplies; the saved flag arrays
// and the indexes into them are fitted to these.
struct ArrayLengths {
    std::size_t sushi = 48;
    std::size_t skins = 0;
    std::size_t backgrounds = 0;
};

// One field per key of the save store, named as the key.
struct SavedState {
    std::string USER_NAME;
    bool isFirstName = false;
    std::optional<std::int32_t> LANGUAGE;  // absent: the caller detects the device language
    float BGMVol = 0;
    float SEVol = 0;
    bool vibration = true;
    std::int32_t tryCount = 0;
    std::int32_t highScore = 0;
    bool isFirstInfo = false;
    std::vector<bool> getNigiri_;
    bool isNewPop = false;
    std::int32_t housyu = 0;
    std::int32_t myKometubuCount = 0;
    UtcTime myTime;
    std::string myName;
    std::optional<UtcTime> myStartTime;  // absent: the pet was never named in the naming view
    std::int32_t myLevel = 0;
    std::int32_t myEx = 0;
    std::int32_t myExMax = 0;
    float mySize = 0;
    std::int32_t myKisekae = 0;  // 0: no skin; n: skin n - 1
    std::vector<bool> kisekae;
    std::int32_t myBg = 0;
    std::vector<bool> getBg;
    UtcTime lastLogin;
};

// Reads every key (defaults for absent ones). The only write: "lastLogin" gets the current
// time at once when it is absent or unreadable.
SavedState loadSavedState(SaveStore& store, const Clock& clock, const ArrayLengths& lengths);

}  // namespace bp
