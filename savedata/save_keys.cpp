// Typed save and load of the game's keys over the save store.
#include "savedata/save_keys.h"

#include "platform/core/log.h"

#include <algorithm>

namespace bp {

bool save(SaveStore& store, const keys::Int& key, std::int32_t value) { return store.saveInt(key.name, value); }
bool save(SaveStore& store, const keys::Float& key, float value) { return store.saveFloat(key.name, value); }
bool save(SaveStore& store, const keys::Bool& key, bool value) { return store.saveBool(key.name, value); }
bool save(SaveStore& store, const keys::String& key, std::string_view value) {
    return store.saveString(key.name, value);
}
bool save(SaveStore& store, const keys::Time& key, UtcTime value) { return store.saveTime(key.name, value); }
bool save(SaveStore& store, const keys::BoolArray& key, const std::vector<bool>& value) {
    return store.saveBoolArray(key.name, value);
}
bool save(SaveStore& store, const keys::OptionalInt& key, std::int32_t value) { return store.saveInt(key.name, value); }

std::int32_t load(const SaveStore& store, const keys::Int& key) {
    return std::clamp(store.loadInt(key.name, key.fallback), key.lo, key.hi);
}

float load(const SaveStore& store, const keys::Float& key) {
    return std::clamp(store.loadFloat(key.name, key.fallback), key.lo, key.hi);
}

bool load(const SaveStore& store, const keys::Bool& key) { return store.loadBool(key.name, key.fallback); }

std::string load(const SaveStore& store, const keys::String& key) { return store.loadString(key.name, key.fallback); }

UtcTime load(const SaveStore& store, const keys::Time& key, UtcTime now) { return store.loadTime(key.name, now); }
std::optional<UtcTime> load(const SaveStore& store, const keys::Time& key) { return store.loadTime(key.name); }

std::vector<bool> load(const SaveStore& store, const keys::BoolArray& key, std::size_t length) {
    std::vector<bool> flags(length, false);
    if (const auto stored = store.loadBoolArray(key.name)) {
        const std::size_t common = std::min(length, stored->size());
        std::copy_n(stored->begin(), common, flags.begin());
    }
    return flags;
}

std::optional<std::int32_t> load(const SaveStore& store, const keys::OptionalInt& key) {
    const std::optional<std::int32_t> value = store.loadInt(key.name);
    if (!value || (*value >= key.lo && *value <= key.hi)) return value;
    Log::warning("save data: \"" + std::string(key.name) + "\" holds " + std::to_string(*value) + ", outside " +
                 std::to_string(key.lo) + " to " + std::to_string(key.hi) + "; treating it as not set");
    return std::nullopt;
}

}  // namespace bp
