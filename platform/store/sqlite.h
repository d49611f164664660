// Thin RAII wrappers over the SQLite C API: one connection, prepared statements with
// parameter binding. Used only inside the store back end.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bp::sqlite {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);  // check valid() and the connection's error
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }

    // Parameters are numbered from 1; every bound value is copied by SQLite.
    void bindText(int index, std::string_view text);
    void bindBlob(int index, std::string_view bytes);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindNull(int index);

    // Returns SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Makes the statement ready for its next use and drops the bound values.
    void reset();

    int columnType(int column) const;
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    std::string_view columnText(int column) const;
    std::string_view columnBlob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a cached statement when a use of it ends, whichever way it ends.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& statement) : statement_(statement) {}
    ~ResetOnExit() { statement_.reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    Statement& statement_;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with the given SQLITE_OPEN_* flags; on failure returns false and leaves the
    // reason in `error`.
    bool open(const std::string& file, int flags, std::string& error);
    void close();

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    std::string lastError() const;

    // Runs SQL without results; returns false with the reason in `error`.
    bool exec(std::string_view sql, std::string& error);
    // The first column of the first row as text ("" when there is no row); nullopt on
    // failure with the reason in `error`.
    std::optional<std::string> queryText(std::string_view sql, std::string& error);
    // The primary result code of the last failed call (SQLITE_NOTADB, SQLITE_CORRUPT, ...).
    int lastErrorCode() const;

private:
    sqlite3* db_ = nullptr;
};

}  // namespace bp::sqlite
