// Save store and preference store over one SQLite connection with cached statements.
#include "platform/store/save_store.h"

#include "platform/log.h"
#include "platform/store/sqlite.h"
#include "platform/store/store_file.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace bp {
namespace store {

enum class ValueType { Int, Float, Bool, String, Time, BoolArray };

// The tags as written in the file; readable with the sqlite3 shell.
constexpr std::string_view typeName(ValueType type) {
    switch (type) {
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::Bool: return "bool";
        case ValueType::String: return "string";
        case ValueType::Time: return "time";
        case ValueType::BoolArray: return "bool[]";
    }
    return "?";
}

namespace {
std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }
}  // namespace

class Database {
public:
    explicit Database(sqlite::Connection connection) : connection_(std::move(connection)) {}

    bool prepare(std::string& error) {
        sqlite3* db = connection_.handle();
        findValue_ = sqlite::Statement(db, "SELECT type, value FROM save_values WHERE key = ?1");
        hasValue_ = sqlite::Statement(db, "SELECT 1 FROM save_values WHERE key = ?1");
        putValue_ = sqlite::Statement(db,
                                      "INSERT INTO save_values(key, type, value) VALUES(?1, ?2, ?3) "
                                      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
        findPreference_ = sqlite::Statement(db, "SELECT value FROM preferences WHERE key = ?1");
        putPreference_ = sqlite::Statement(db,
                                           "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
                                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        for (const sqlite::Statement* statement : {&findValue_, &hasValue_, &putValue_, &findPreference_, &putPreference_}) {
            if (!statement->valid()) {
                error = connection_.lastError();
                return false;
            }
        }
        return true;
    }

    bool has(std::string_view key) {
        sqlite::ResetOnExit done(hasValue_);
        hasValue_.bindText(1, key);
        const int rc = hasValue_.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) logReadFailure(key);
        return rc == SQLITE_ROW;
    }

    // A statement in autocommit mode is one transaction: the value is durable on return.
    template <class Bind>
    bool put(std::string_view key, ValueType type, Bind bindValue) {
        sqlite::ResetOnExit done(putValue_);
        putValue_.bindText(1, key);
        putValue_.bindText(2, typeName(type));
        bindValue(putValue_, 3);
        if (putValue_.step() == SQLITE_DONE) return true;
        Log::error("save store: could not save " + quoted(key) + ": " + connection_.lastError());
        return false;
    }

    // `decode` maps the stored column to the value, or to nullopt when it is malformed.
    template <class Decode>
    std::invoke_result_t<Decode, const sqlite::Statement&, int> get(std::string_view key, ValueType type, Decode decode) {
        sqlite::ResetOnExit done(findValue_);
        findValue_.bindText(1, key);
        const int rc = findValue_.step();
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) {
            logReadFailure(key);
            return std::nullopt;
        }
        const std::string_view storedType = findValue_.columnText(0);
        if (storedType != typeName(type)) {
            Log::warning("save store: " + quoted(key) + " holds a value of type " + std::string(storedType) +
                         ", expected " + std::string(typeName(type)) + "; using the default");
            return std::nullopt;
        }
        auto value = decode(findValue_, 1);
        if (!value)
            Log::warning("save store: " + quoted(key) + " holds a malformed value of type " +
                         std::string(typeName(type)) + "; using the default");
        return value;
    }

    std::optional<std::string> preference(std::string_view key) {
        sqlite::ResetOnExit done(findPreference_);
        findPreference_.bindText(1, key);
        const int rc = findPreference_.step();
        if (rc == SQLITE_ROW) return std::string(findPreference_.columnBlob(0));
        if (rc != SQLITE_DONE) logReadFailure(key);
        return std::nullopt;
    }

    bool setPreference(std::string_view key, std::string_view value) {
        sqlite::ResetOnExit done(putPreference_);
        putPreference_.bindText(1, key);
        putPreference_.bindBlob(2, value);
        if (putPreference_.step() == SQLITE_DONE) return true;
        Log::error("save store: could not save preference " + quoted(key) + ": " + connection_.lastError());
        return false;
    }

private:
    void logReadFailure(std::string_view key) const {
        Log::error("save store: could not read " + quoted(key) + ": " + connection_.lastError());
    }

    // Declared first so that it is closed after the statements are finalised.
    sqlite::Connection connection_;
    sqlite::Statement findValue_;
    sqlite::Statement hasValue_;
    sqlite::Statement putValue_;
    sqlite::Statement findPreference_;
    sqlite::Statement putPreference_;
};

}  // namespace store

namespace {

using store::ValueType;
using sqlite::Statement;

std::optional<std::int64_t> integerColumn(const Statement& row, int column) {
    if (row.columnType(column) != SQLITE_INTEGER) return std::nullopt;
    return row.columnInt(column);
}

std::optional<std::int32_t> decodeInt(const Statement& row, int column) {
    const auto value = integerColumn(row, column);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// SQLite turns a bound NaN into NULL, so NaN arrives here as a non-float.
std::optional<float> decodeFloat(const Statement& row, int column) {
    if (row.columnType(column) != SQLITE_FLOAT) return std::nullopt;
    const double value = row.columnDouble(column);
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

std::optional<bool> decodeBool(const Statement& row, int column) {
    const auto value = integerColumn(row, column);
    if (!value || (*value != 0 && *value != 1)) return std::nullopt;
    return *value == 1;
}

std::optional<std::string> decodeString(const Statement& row, int column) {
    if (row.columnType(column) != SQLITE_BLOB) return std::nullopt;
    return std::string(row.columnBlob(column));
}

std::optional<UtcTime> decodeTime(const Statement& row, int column) {
    const auto millis = integerColumn(row, column);
    if (!millis) return std::nullopt;
    return UtcTime(std::chrono::milliseconds(*millis));
}

// Bool arrays are a text of '0' and '1', one character per element.
std::string encodeBoolArray(const std::vector<bool>& flags) {
    std::string text;
    text.reserve(flags.size());
    for (bool flag : flags) text += flag ? '1' : '0';
    return text;
}

std::optional<std::vector<bool>> decodeBoolArray(const Statement& row, int column) {
    if (row.columnType(column) != SQLITE_TEXT) return std::nullopt;
    const std::string_view text = row.columnText(column);
    std::vector<bool> flags;
    flags.reserve(text.size());
    for (char c : text) {
        if (c != '0' && c != '1') return std::nullopt;
        flags.push_back(c == '1');
    }
    return flags;
}

}  // namespace

std::string PreferenceStore::get(std::string_view key) const { return db_.preference(key).value_or(std::string()); }

bool PreferenceStore::set(std::string_view key, std::string_view value) { return db_.setPreference(key, value); }

std::unique_ptr<SaveStore> SaveStore::open(const std::filesystem::path& file, std::string& error) {
    sqlite::Connection connection = store::openStoreFile(file, error);
    if (!connection.isOpen()) return nullptr;
    auto db = std::make_unique<store::Database>(std::move(connection));
    std::string why;
    if (!db->prepare(why)) {
        error = "the save file \"" + file.string() + "\" has an unexpected layout: " + why;
        return nullptr;
    }
    return std::unique_ptr<SaveStore>(new SaveStore(std::move(db)));
}

SaveStore::SaveStore(std::unique_ptr<store::Database> db) : db_(std::move(db)), preferences_(*db_) {}

SaveStore::~SaveStore() = default;

bool SaveStore::exists(std::string_view key) const { return db_->has(key); }

bool SaveStore::saveInt(std::string_view key, std::int32_t value) {
    return db_->put(key, ValueType::Int, [&](Statement& s, int i) { s.bindInt(i, value); });
}

std::optional<std::int32_t> SaveStore::loadInt(std::string_view key) const {
    return db_->get(key, ValueType::Int, decodeInt);
}

std::int32_t SaveStore::loadInt(std::string_view key, std::int32_t fallback) const {
    return loadInt(key).value_or(fallback);
}

bool SaveStore::saveFloat(std::string_view key, float value) {
    return db_->put(key, ValueType::Float, [&](Statement& s, int i) { s.bindDouble(i, value); });
}

float SaveStore::loadFloat(std::string_view key, float fallback) const {
    return db_->get(key, ValueType::Float, decodeFloat).value_or(fallback);
}

bool SaveStore::saveBool(std::string_view key, bool value) {
    return db_->put(key, ValueType::Bool, [&](Statement& s, int i) { s.bindInt(i, value ? 1 : 0); });
}

bool SaveStore::loadBool(std::string_view key, bool fallback) const {
    return db_->get(key, ValueType::Bool, decodeBool).value_or(fallback);
}

bool SaveStore::saveString(std::string_view key, std::string_view value) {
    return db_->put(key, ValueType::String, [&](Statement& s, int i) { s.bindBlob(i, value); });
}

std::string SaveStore::loadString(std::string_view key, std::string_view fallback) const {
    return db_->get(key, ValueType::String, decodeString).value_or(std::string(fallback));
}

bool SaveStore::saveTime(std::string_view key, UtcTime value) {
    return db_->put(key, ValueType::Time,
                    [&](Statement& s, int i) { s.bindInt(i, value.time_since_epoch().count()); });
}

std::optional<UtcTime> SaveStore::loadTime(std::string_view key) const {
    return db_->get(key, ValueType::Time, decodeTime);
}

UtcTime SaveStore::loadTime(std::string_view key, UtcTime fallback) const { return loadTime(key).value_or(fallback); }

bool SaveStore::saveBoolArray(std::string_view key, const std::vector<bool>& value) {
    return db_->put(key, ValueType::BoolArray, [&](Statement& s, int i) { s.bindText(i, encodeBoolArray(value)); });
}

std::optional<std::vector<bool>> SaveStore::loadBoolArray(std::string_view key) const {
    return db_->get(key, ValueType::BoolArray, decodeBoolArray);
}

}  // namespace bp
