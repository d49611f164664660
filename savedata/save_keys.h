// The one list of every persisted key of the game: name, type, default and the bounds applied
// on loading; plus typed save and load over SaveStore, so a key is never spelled twice.
#pragma once

#include "platform/store/save_store.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bp::keys {

struct Int {
    std::string_view name;
    std::int32_t fallback;
    std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    std::int32_t hi = std::numeric_limits<std::int32_t>::max();
};
struct Float {
    std::string_view name;
    float fallback;
    float lo = std::numeric_limits<float>::lowest();
    float hi = std::numeric_limits<float>::max();
};
struct Bool {
    std::string_view name;
    bool fallback;
};
struct String {
    std::string_view name;
    std::string_view fallback;
};
// Absent: the current time.
struct Time {
    std::string_view name;
};
// Absent: all false. The length comes from the content, not from the store.
struct BoolArray {
    std::string_view name;
};
// No default: absent, or outside lo..hi, means "not chosen yet".
struct OptionalInt {
    std::string_view name;
    std::int32_t lo;
    std::int32_t hi;
};

// The initial player name and pet name; for the pet it also means "not named yet".
inline constexpr std::string_view kPlaceholderName = "请输入昵称";

inline constexpr String USER_NAME{"USER_NAME", kPlaceholderName};
inline constexpr Bool isFirstName{"isFirstName", false};
inline constexpr OptionalInt LANGUAGE{"LANGUAGE", 0, 4};
// Volumes feed sliders of range 0..1 and the mixer; anything else is clamped into it.
inline constexpr Float BGMVol{"BGMVol", 0.5f, 0.0f, 1.0f};
inline constexpr Float SEVol{"SEVol", 0.5f, 0.0f, 1.0f};
// A short vibration on merges and at a game's end, where the device has one.
inline constexpr Bool vibration{"vibration", true};
inline constexpr Int tryCount{"tryCount", 0};
inline constexpr Int highScore{"highScore", 0};
inline constexpr Bool isFirstInfo{"isFirstInfo", false};
inline constexpr BoolArray getNigiri_{"getNigiri_"};
inline constexpr Bool isNewPop{"isNewPop", false};
inline constexpr Int housyu{"housyu", 0};
inline constexpr Int myKometubuCount{"myKometubuCount", 10, 0, 50};
inline constexpr Time myTime{"myTime"};
inline constexpr String myName{"myName", kPlaceholderName};
inline constexpr Time myStartTime{"myStartTime"};
inline constexpr Int myLevel{"myLevel", 1};
inline constexpr Int myEx{"myEx", 0};
// The experience bar divides by it, so it is kept positive.
inline constexpr Int myExMax{"myExMax", 25, 1};
inline constexpr Float mySize{"mySize", 0.2f};
// Its upper bound is the number of skins, known only from the content.
inline constexpr Int myKisekae{"myKisekae", 0, 0};
inline constexpr BoolArray kisekae{"kisekae"};
// Its upper bound is the number of backgrounds minus one, known only from the content.
inline constexpr Int myBg{"myBg", 0, 0};
inline constexpr BoolArray getBg{"getBg"};
inline constexpr Time lastLogin{"lastLogin"};

// Every key of the save store.
inline constexpr std::array<std::string_view, 25> allSaveKeys{
    USER_NAME.name, isFirstName.name, LANGUAGE.name,    BGMVol.name,   SEVol.name,  tryCount.name,
    highScore.name, isFirstInfo.name, getNigiri_.name,  isNewPop.name, housyu.name, myKometubuCount.name,
    myTime.name,    myName.name,      myStartTime.name, myLevel.name,  myEx.name,   myExMax.name,
    mySize.name,    myKisekae.name,   kisekae.name,     myBg.name,     getBg.name,  lastLogin.name,
    vibration.name,
};

// Posts that have not reached the online service yet, sent after the next successful login.
// Nothing is ever removed from the store: an empty game id or key means "nothing waiting".
inline constexpr Bool displayNameUnsent{"displayNameUnsent", false};
inline constexpr Int unsentBestScore{"unsentBestScore", 0};
// The post's Idempotency-Key: a retry, after a restart too, can never apply it twice.
inline constexpr String unsentBestScoreKey{"unsentBestScoreKey", ""};
inline constexpr String unsentResultGameId{"unsentResultGameId", ""};
inline constexpr String unsentResultTranscript{"unsentResultTranscript", ""};
inline constexpr Int unsentResultScore{"unsentResultScore", 0};
// When the service stops taking the game's result.
inline constexpr Time unsentResultExpiresAt{"unsentResultExpiresAt"};

// The one key of the preference store: the backend login identifier (string, "" when absent).
inline constexpr std::string_view CUSTOM_ID_SAVE_KEY = "CUSTOM_ID_SAVE_KEY";

}  // namespace bp::keys

namespace bp {

bool save(SaveStore& store, const keys::Int& key, std::int32_t value);
bool save(SaveStore& store, const keys::Float& key, float value);
bool save(SaveStore& store, const keys::Bool& key, bool value);
bool save(SaveStore& store, const keys::String& key, std::string_view value);
bool save(SaveStore& store, const keys::Time& key, UtcTime value);
bool save(SaveStore& store, const keys::BoolArray& key, const std::vector<bool>& value);
bool save(SaveStore& store, const keys::OptionalInt& key, std::int32_t value);

// Absent or unreadable: the key's default. Then clamped into the key's bounds.
std::int32_t load(const SaveStore& store, const keys::Int& key);
float load(const SaveStore& store, const keys::Float& key);  // also NaN and infinity give the default
bool load(const SaveStore& store, const keys::Bool& key);
std::string load(const SaveStore& store, const keys::String& key);
UtcTime load(const SaveStore& store, const keys::Time& key, UtcTime now);
// Absent or unreadable: nullopt, for a time whose absence means "never happened".
std::optional<UtcTime> load(const SaveStore& store, const keys::Time& key);
// Exactly `length` flags: the stored ones by index, false beyond them; extra stored ones dropped.
std::vector<bool> load(const SaveStore& store, const keys::BoolArray& key, std::size_t length);
// Absent, unreadable or out of bounds (logged): nullopt.
std::optional<std::int32_t> load(const SaveStore& store, const keys::OptionalInt& key);

}  // namespace bp
