// The save store's values in one SQLite file, over one connection with cached statements.
#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite.h"
#include "platform/store/store_file.h"
#include "platform/store/value_table.h"

namespace bp::store {
namespace {

// Carries SQLite's storage class over into the value's kind, which the typed decoders test later.
// The type is queried before the value is read, and NULL falls to the default branch as an empty
// value.
StoredValue columnValue(const sqlite::Statement& row, int column) {
    switch (row.columnType(column)) {
        case SQLITE_INTEGER: return StoredValue::ofInteger(row.columnInt(column));
        case SQLITE_FLOAT: return StoredValue::ofReal(row.columnDouble(column));
        case SQLITE_TEXT: return StoredValue::ofText(row.columnText(column));
        case SQLITE_BLOB: return StoredValue::ofBytes(row.columnBlob(column));
        default: return {};
    }
}

// The counterpart of columnValue. The value column is declared ANY in a STRICT table, so SQLite
// keeps the bound class unchanged: a bool array "011" stays text and is not turned into the number
// 11.
void bindValue(sqlite::Statement& statement, int index, const StoredValue& value) {
    switch (value.kind) {
        case StoredValue::Kind::Integer: statement.bindInt(index, value.integer); break;
        case StoredValue::Kind::Real: statement.bindDouble(index, value.real); break;
        case StoredValue::Kind::Text: statement.bindText(index, value.bytes); break;
        case StoredValue::Kind::Bytes: statement.bindBlob(index, value.bytes); break;
        case StoredValue::Kind::Null: statement.bindNull(index); break;
    }
}

class SqliteValueTable final : public ValueTable {
public:
    explicit SqliteValueTable(sqlite::Connection connection) : connection_(std::move(connection)) {}

    // Compiling a statement also checks the layout. The schema is created with IF NOT EXISTS, so a
    // table that already exists with different columns passes that step and is caught here
    // instead.
    bool prepare(std::string& error) {
        sqlite3* db = connection_.handle();
        findValue_ = sqlite::Statement(db, "SELECT type, value FROM save_values WHERE key = ?1");
        hasValue_ = sqlite::Statement(db, "SELECT 1 FROM save_values WHERE key = ?1");
        // Saving under an existing key overwrites the type together with the value: an int saved
        // over a bool leaves one row, tagged "int".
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

    bool has(std::string_view key) override {
        // Declared before the binding so that the statement is reset on whichever return is taken.
        // Left on its row, it would keep a read transaction open.
        sqlite::ResetOnExit done(hasValue_);
        hasValue_.bindText(1, key);
        const int rc = hasValue_.step();
        // A failed read is logged and then reported as false, the same answer as for an absent
        // key.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) logReadFailure(key);
        return rc == SQLITE_ROW;
    }

    std::optional<StoredRecord> find(std::string_view key) override {
        sqlite::ResetOnExit done(findValue_);
        findValue_.bindText(1, key);
        const int rc = findValue_.step();
        // No row is the plain "absent" answer and is not logged; the error branch below returns
        // nullopt too, but leaves a log entry.
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) {
            logReadFailure(key);
            return std::nullopt;
        }
        // The record is built before `done` resets the statement, while the column views are still
        // valid; the type is copied into a string of its own.
        return StoredRecord{std::string(findValue_.columnText(0)), columnValue(findValue_, 1)};
    }

    // A statement in autocommit mode is one transaction: the value is durable on return.
    bool put(std::string_view key, std::string_view type, const StoredValue& value) override {
        sqlite::ResetOnExit done(putValue_);
        putValue_.bindText(1, key);
        putValue_.bindText(2, type);
        bindValue(putValue_, 3, value);
        if (putValue_.step() == SQLITE_DONE) return true;
        Log::error("save store: could not save " + quotedKey(key) + ": " + connection_.lastError());
        return false;
    }

    std::optional<std::string> preference(std::string_view key) override {
        sqlite::ResetOnExit done(findPreference_);
        findPreference_.bindText(1, key);
        const int rc = findPreference_.step();
        // The column holds blobs, so the value is read as bytes and may contain zero bytes. An
        // empty preference comes back as an empty string, not as nullopt.
        if (rc == SQLITE_ROW) return std::string(findPreference_.columnBlob(0));
        if (rc != SQLITE_DONE) logReadFailure(key);
        return std::nullopt;
    }

    bool setPreference(std::string_view key, std::string_view value) override {
        sqlite::ResetOnExit done(putPreference_);
        putPreference_.bindText(1, key);
        putPreference_.bindBlob(2, value);
        if (putPreference_.step() == SQLITE_DONE) return true;
        Log::error("save store: could not save preference " + quotedKey(key) + ": " + connection_.lastError());
        return false;
    }

private:
    void logReadFailure(std::string_view key) const {
        Log::error("save store: could not read " + quotedKey(key) + ": " + connection_.lastError());
    }

    // Declared first so that it is closed after the statements are finalised.
    sqlite::Connection connection_;
    sqlite::Statement findValue_;
    sqlite::Statement hasValue_;
    sqlite::Statement putValue_;
    sqlite::Statement findPreference_;
    sqlite::Statement putPreference_;
};

}  // namespace
}  // namespace bp::store

namespace bp {

std::unique_ptr<SaveStore> SaveStore::open(const std::filesystem::path& file, std::string& error) {
    std::optional<store::Recovery> recovery;
    sqlite::Connection connection = store::openStoreFile(file, error, recovery);
    if (!connection.isOpen()) return nullptr;
    auto table = std::make_unique<store::SqliteValueTable>(std::move(connection));
    std::string why;
    if (!table->prepare(why)) {
        error = "the save file \"" + file.string() + "\" has an unexpected layout: " + why;
        return nullptr;
    }
    auto store = std::make_unique<SaveStore>(std::move(table));
    store->damageToReport_ = recovery.has_value();
    return store;
}

}  // namespace bp
