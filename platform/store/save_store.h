// Typed key-value save store and string preference store over one value table (a SQLite file
// on the desktop, the browser's storage on the web). Write-through: every save is its own
// durable write; nothing is cached or batched.
#pragma once

#include "platform/core/clock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

namespace store {
class ValueTable;
}

// Application preferences: strings under string keys, kept apart from the save data.
class PreferenceStore {
public:
    explicit PreferenceStore(store::ValueTable& table) : table_(table) {}

    std::string get(std::string_view key) const;  // "" when absent
    bool set(std::string_view key, std::string_view value);  // false (and logged) when it failed

private:
    store::ValueTable& table_;
};

// Every value is kept with its type: loading a key saved with another type (or a value that
// does not decode) gives the fallback and logs a warning. Saves return false, and log an
// error, when the write did not reach the file.
class SaveStore {
public:
    // Opens the file, creating it and its folder when missing. A damaged file is moved aside
    // (a note naming both paths goes to stderr) and a fresh store is started with every value
    // and preference that could still be read from it. When the file cannot be opened for
    // writing, returns null with `error` naming the path.
    static std::unique_ptr<SaveStore> open(const std::filesystem::path& file, std::string& error);
    explicit SaveStore(std::unique_ptr<store::ValueTable> table);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    bool exists(std::string_view key) const;

    bool saveInt(std::string_view key, std::int32_t value);
    std::int32_t loadInt(std::string_view key, std::int32_t fallback) const;
    std::optional<std::int32_t> loadInt(std::string_view key) const;

    bool saveFloat(std::string_view key, float value);
    float loadFloat(std::string_view key, float fallback) const;  // NaN or infinity stored: fallback

    bool saveBool(std::string_view key, bool value);
    bool loadBool(std::string_view key, bool fallback) const;

    // Strings are kept byte for byte (UTF-8 expected, any bytes survive).
    bool saveString(std::string_view key, std::string_view value);
    std::string loadString(std::string_view key, std::string_view fallback) const;

    bool saveTime(std::string_view key, UtcTime value);
    UtcTime loadTime(std::string_view key, UtcTime fallback) const;
    std::optional<UtcTime> loadTime(std::string_view key) const;

    bool saveBoolArray(std::string_view key, const std::vector<bool>& value);
    std::optional<std::vector<bool>> loadBoolArray(std::string_view key) const;  // absent or malformed: nullopt

    PreferenceStore& preferences() { return preferences_; }

    // True from opening a damaged file until the player has been told.
    bool damageToReport() const { return damageToReport_; }
    void damageReported() { damageToReport_ = false; }

private:
    bool damageToReport_ = false;
    std::unique_ptr<store::ValueTable> table_;
    PreferenceStore preferences_;
};

}  // namespace bp
