// RAII wrappers over the SQLite C API.
#include "platform/store/sqlite.h"

#include <utility>

namespace bp::sqlite {

// The length is passed along, so `sql` need not end in a zero byte. The persistent flag tells
// SQLite that the statement will be kept and reused. After a failure stmt_ is null, which is what
// valid() tests.
Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

// Finalizing a null statement does nothing, so default-constructed, failed and moved-from objects
// can be destroyed like the others.
Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this test a self-assignment would finalize the statement and then store the same
    // dead pointer back.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void Statement::bindText(int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    sqlite3_bind_text64(stmt_, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// As with texts, a view without data must bind an empty blob and not NULL, which a NOT NULL column
// would refuse.
void Statement::bindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob64(stmt_, index, bytes.data() ? bytes.data() : "", bytes.size(), SQLITE_TRANSIENT);
}

void Statement::bindInt(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bindDouble(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
void Statement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

int Statement::step() { return sqlite3_step(stmt_); }

void Statement::reset() {
    // Resetting ends the statement's hold on its current row, and views obtained from the column
    // methods die with it. It does not drop the parameters, hence the separate call after it.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Ask for the type before reading the value: a read that converts the column leaves its reported
// type undefined.
int Statement::columnType(int column) const { return sqlite3_column_type(stmt_, column); }

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

// The text is fetched before its size because fetching may convert the value, and the size must be
// that of the result. The view points into SQLite's memory and lasts until the next step, reset or
// finalize, so callers copy what they keep.
std::string_view Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

std::string_view Statement::columnBlob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite hands out a null pointer for a blob of length zero as well as for NULL; both become
    // an empty view.
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(size)) : std::string_view();
}

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

bool Connection::open(const std::string& file, int flags, std::string& error) {
    close();
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) == SQLITE_OK) return true;
    // A failed open usually still yields a handle, which holds the message and has to be closed.
    // The message is therefore copied before close().
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    close();
    return false;
}

void Connection::close() {
    // This variant accepts a connection with unfinalized statements and delays the actual release
    // until they are gone. A null handle is ignored.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string Connection::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no open database"; }

bool Connection::exec(std::string_view sql, std::string& error) {
    // sqlite3_exec expects a zero-terminated string, which a view does not promise.
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = lastError();
    return false;
}

std::optional<std::string> Connection::queryText(std::string_view sql, std::string& error) {
    Statement statement(db_, sql);
    if (!statement.valid()) {
        error = lastError();
        return std::nullopt;
    }
    const int rc = statement.step();
    // The text is copied because the view would not outlive `statement`. A NULL in the column
    // gives "", the same as no row.
    if (rc == SQLITE_ROW) return std::string(statement.columnText(0));
    if (rc == SQLITE_DONE) return std::string();
    error = lastError();
    return std::nullopt;
}

// The mask cuts an extended code down to its primary one: 267, a special case of SQLITE_CORRUPT,
// becomes 11, so callers can compare with the plain constants.
int Connection::lastErrorCode() const { return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM; }

}  // namespace bp::sqlite
