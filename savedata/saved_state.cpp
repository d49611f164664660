// Start-up load of the save data into a staging structure.
#include "savedata/saved_state.h"

#include "savedata/save_keys.h"
#include "platform/core/log.h"

#include <algorithm>
#include <limits>

namespace bp {
namespace {

SavedState decode(const SaveStore& store, UtcTime now, const ArrayLengths& lengths) {
    SavedState state;
    state.USER_NAME = load(store, keys::USER_NAME);
    state.isFirstName = load(store, keys::isFirstName);
    state.LANGUAGE = load(store, keys::LANGUAGE);
    state.BGMVol = load(store, keys::BGMVol);
    state.SEVol = load(store, keys::SEVol);
    state.vibration = load(store, keys::vibration);
    state.tryCount = load(store, keys::tryCount);
    state.highScore = load(store, keys::highScore);
    state.isFirstInfo = load(store, keys::isFirstInfo);
    state.getNigiri_ = load(store, keys::getNigiri_, lengths.sushi);
    state.isNewPop = load(store, keys::isNewPop);
    state.housyu = load(store, keys::housyu);
    // Clamped in memory only; the next change of the count writes it.
    state.myKometubuCount = load(store, keys::myKometubuCount);
    state.myTime = load(store, keys::myTime, now);
    state.myName = load(store, keys::myName);
    state.myStartTime = load(store, keys::myStartTime);
    state.myLevel = load(store, keys::myLevel);
    state.myEx = load(store, keys::myEx);
    state.myExMax = load(store, keys::myExMax);
    state.mySize = load(store, keys::mySize);
    state.myKisekae = load(store, keys::myKisekae);
    state.kisekae = load(store, keys::kisekae, lengths.skins);
    state.myBg = load(store, keys::myBg);
    state.getBg = load(store, keys::getBg, lengths.backgrounds);
    return state;
}

std::int32_t asIndexBound(std::size_t count) {
    return static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// A content update may remove skins or backgrounds; a saved choice must never point past them.
std::int32_t fitChoice(std::string_view key, std::int32_t value, std::int32_t highest) {
    if (value <= highest) return value;
    Log::warning("save data: \"" + std::string(key) + "\" holds " + std::to_string(value) + " but the content has " +
                 "only up to " + std::to_string(highest) + "; using " + std::to_string(highest));
    return highest;
}

void fitToContent(SavedState& state, const ArrayLengths& lengths) {
    state.myKisekae = fitChoice(keys::myKisekae.name, state.myKisekae, asIndexBound(lengths.skins));
    state.myBg = fitChoice(keys::myBg.name, state.myBg, std::max(0, asIndexBound(lengths.backgrounds) - 1));
    // The first background is always available; the array reaches the store with the next daily gift.
    if (!state.getBg.empty()) state.getBg[0] = true;
}

// An unreadable stored time is stamped afresh like an absent one: kept in memory only, it
// would hold back the daily gift on every start.
UtcTime loadOrStampLastLogin(SaveStore& store, UtcTime now) {
    if (const std::optional<UtcTime> stored = store.loadTime(keys::lastLogin.name)) return *stored;
    save(store, keys::lastLogin, now);
    return now;
}

}  // namespace

SavedState loadSavedState(SaveStore& store, const Clock& clock, const ArrayLengths& lengths) {
    const UtcTime now = clock.nowUtc();
    SavedState state = decode(store, now, lengths);
    fitToContent(state, lengths);
    state.lastLogin = loadOrStampLastLogin(store, now);
    return state;
}

}  // namespace bp
