/*
 * Runs SQL on one SQLCipher handle and turns SQLite's result codes into DatabaseError. A call to
 * query or execute gets its statement from a cache, binds the values, steps to the end and resets
 * the statement for the next use; query copies each result into a Row that outlives it. An
 * encrypted store needs key() before the first statement that reads it. A data change through
 * execute opens a transaction that stays open until commit or rollback. Handles are opened without
 * SQLite's own mutex, so a connection must not be used by two threads at once.
 */
#include "core/database/sqlite_connection.h"

// Has to come before the include, because the header declares sqlite3_key_v2 only when this is
// defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>

namespace quorvane {
namespace {

// RAII for a statement that is run once and reset for the cache.
class ResetGuard {
public:
    explicit ResetGuard(sqlite3_stmt* stmt) : stmt_(stmt) {}
    // Runs on errors as well. The reset ends the statement's hold on its read lock, and clearing
    // the bindings drops the pointers bind_all left into the caller's values. The result of the
    // reset is ignored because it repeats the error already seen from sqlite3_step.
    ~ResetGuard() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_;
};

bool changes_data(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
    return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE";
}

// Copies text and blobs, because SQLite's pointers are valid only until the next step or reset.
SqlValue column_value(sqlite3_stmt* stmt, int index) {
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, index);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
            // The byte count is asked for after the text pointer, since fetching the text may
            // convert the value and change its length.
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, index));
            // SQLite returns a null pointer for a blob of length zero, which becomes an empty
            // Blob, not NULL.
            return Blob{data ? std::string(data, size) : std::string()};
        }
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<std::string> sql_text(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* blob = std::get_if<Blob>(&value)) return blob->bytes;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    // std::to_string writes six decimals, so 1.5 comes out as "1.500000".
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    return std::nullopt;
}

bool DatabaseError::is_damage() const { return code_ == SQLITE_NOTADB || code_ == SQLITE_CORRUPT; }

// Shares no code with is_damage, so an error cannot be both. Codes in neither group, such as a
// constraint violation, make both return false.
bool DatabaseError::is_environmental() const {
    switch (code_) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_INTERRUPT:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
        case SQLITE_MISUSE:
        case SQLITE_PROTOCOL:
        case SQLITE_SCHEMA:
            return true;
        default:
            return false;
    }
}

// Searches from the left and compares case exactly; when two columns share a name, the first one
// wins.
const SqlValue& Row::operator[](std::string_view name) const {
    const auto& names = *names_;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return values_[i];
    throw std::out_of_range("no column named " + std::string(name));
}

namespace {

sqlite3* open_handle(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle that holds the message and must be closed,
        // so the message is copied first. The low byte of a code is its primary code: 526 & 0xff
        // is 14, SQLITE_CANTOPEN.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw DatabaseError(message, rc & 0xff);
    }
    sqlite3_extended_result_codes(db, 0);
    return db;
}

// A path as the path part of a "file:" name: only letters, digits and "/-_.~" stay as they are.
std::string uri_path(const std::string& path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            text.push_back(static_cast<char>(c));
        } else {
            // Writes the byte as two hex digits: a space (0x20) becomes "%20" and "?" becomes
            // "%3F", which would otherwise start the URI's parameters. UTF-8 letters are escaped
            // byte by byte.
            text.push_back('%');
            text.push_back(digits[c >> 4]);
            text.push_back(digits[c & 15]);
        }
    }
    return text;
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& path, bool in_memory, bool read_only) {
    // read_only has no effect for an in-memory database, which starts empty and has to be writable
    // to be of use.
    const int flags = read_only && !in_memory ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    return std::unique_ptr<Connection>(new Connection(open_handle(in_memory ? ":memory:" : path, flags)));
}

std::unique_ptr<Connection> Connection::open_shared_memory(const std::string& name) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    auto connection =
        std::unique_ptr<Connection>(new Connection(open_handle("file:" + name + "?mode=memory&cache=shared", flags)));
    // Lets this connection read past other connections' table locks in the shared cache; the price
    // is that it may see rows that are not committed yet.
    connection->exec("PRAGMA read_uncommitted=1;");
    return connection;
}

std::unique_ptr<Connection> Connection::open_file_alone(const std::string& path) {
    // An immutable file is read like a temporary one: no log is looked for and no lock is taken.
    const std::string name = "file:" + uri_path(path) + "?immutable=1";
    // Without SQLITE_OPEN_URI the whole name, "?immutable=1" included, could be taken as a plain
    // file name.
    return std::unique_ptr<Connection>(new Connection(open_handle(name, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)));
}

// Uses sqlite3_close_v2 and ignores its result, since a destructor must not throw. Call close()
// first where a failure has to be noticed.
Connection::~Connection() {
    if (db_) {
        finalize_statements();
        sqlite3_close_v2(db_);
    }
}

// Every statement pointer handed out by prepared() is invalid after this.
void Connection::finalize_statements() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
}

void Connection::close() {
    if (!db_) return;
    finalize_statements();
    sqlite3* db = db_;
    // Cleared before the close, so that even when it throws, the destructor does not close the
    // handle again and later calls see a closed connection.
    db_ = nullptr;
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        // sqlite3_close refuses and leaves the handle alive while something still uses it, so its
        // message can be read. The second call then gives the handle up; SQLite frees it once its
        // last user is gone.
        sqlite3_close_v2(db);
        throw DatabaseError(message, rc);
    }
}

// sqlite3_errmsg describes the most recent call on the handle, so this must be called before any
// other SQLite call is made.
void Connection::fail(int rc) const { throw DatabaseError(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), rc & 0xff); }

// Success does not prove the passphrase right: SQLCipher notices a wrong one only when a page is
// first read, usually as SQLITE_NOTADB.
void Connection::key(const std::string& passphrase) {
    const int rc = sqlite3_key_v2(db_, "main", passphrase.data(), static_cast<int>(passphrase.size()));
    if (rc != SQLITE_OK) fail(rc);
}

std::optional<std::string> Connection::file_header(std::size_t size) const {
    sqlite3_file* file = nullptr;
    if (!db_ || sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    std::string header(size, '\0');
    // A file shorter than size makes xRead report a short read instead of SQLITE_OK, so a partly
    // filled header is not returned.
    if (file->pMethods->xRead(file, header.data(), static_cast<int>(size), 0) != SQLITE_OK) return std::nullopt;
    return header;
}

void Connection::set_busy_timeout(int milliseconds) {
    const int rc = sqlite3_busy_timeout(db_, milliseconds);
    if (rc != SQLITE_OK) fail(rc);
}

void Connection::exec(std::string_view sql) {
    if (!db_) throw DatabaseError("Cannot operate on a closed database.", SQLITE_MISUSE);
    char* error = nullptr;
    // sqlite3_exec needs a terminating null, which a string_view does not promise.
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DatabaseError(message, rc & 0xff);
    }
}

// The pointer stays owned by the cache and may be finalized by a later call that fills it, so use
// it before preparing another statement.
sqlite3_stmt* Connection::prepared(std::string_view sql) {
    if (!db_) throw DatabaseError("Cannot operate on a closed database.", SQLITE_MISUSE);
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    std::string key(sql);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, key.data(), static_cast<int>(key.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Text with only blanks or comments compiles without an error but yields no statement.
    if (!stmt) throw DatabaseError("empty statement", SQLITE_MISUSE);
    // The record groups use a few dozen fixed statements; a bound keeps odd callers in check.
    if (statements_.size() >= 128) finalize_statements();
    // Added only after the cache may have been emptied, so the new statement is not finalized
    // along with the old ones.
    statements_.emplace(std::move(key), stmt);
    return stmt;
}

// The values stay alive until the statement is reset, so SQLite need not copy them.
void Connection::bind_all(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    // SQLite would treat a parameter left unbound as NULL, so a wrong count is refused here
    // instead of storing NULL unnoticed.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
        throw DatabaseError("Incorrect number of bindings supplied.", SQLITE_RANGE);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const SqlValue& value = params[i];
        if (std::holds_alternative<std::nullptr_t>(value)) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            rc = sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        } else {
            const auto& bytes = std::get<Blob>(value).bytes;
            rc = sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) fail(rc);
    }
}

std::vector<Row> Connection::query(std::string_view sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt = prepared(sql);
    // Set up before binding, so a failed bind also leaves the cached statement clean for its next
    // use.
    ResetGuard reset(stmt);
    bind_all(stmt, params);
    const int columns = sqlite3_column_count(stmt);
    // The names are stored once and shared by all rows of the result, which keeps them valid after
    // the statement is gone.
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < columns; ++i) names->emplace_back(sqlite3_column_name(stmt, i));
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc);
        std::vector<SqlValue> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) values.push_back(column_value(stmt, i));
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

// Reads the full result and keeps the first row, so a query that may match many rows should carry
// its own LIMIT 1.
std::optional<Row> Connection::query_one(std::string_view sql, const std::vector<SqlValue>& params) {
    auto rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

int Connection::execute(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!db_) throw DatabaseError("Cannot operate on a closed database.", SQLITE_MISUSE);
    // Only the first change opens a transaction; later ones join it. If the statement then fails,
    // the transaction stays open and the caller has to roll it back.
    if (changes_data(sql) && !in_transaction()) begin();
    sqlite3_stmt* stmt = prepared(sql);
    ResetGuard reset(stmt);
    bind_all(stmt, params);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc);
    }
    return sqlite3_changes(db_);
}

void Connection::begin() {
    // IMMEDIATE takes the file's write lock now, so another process's writer
    // makes us wait through the busy time-out instead of failing at commit.
    exec("BEGIN IMMEDIATE");
}

void Connection::commit() {
    if (in_transaction()) exec("COMMIT");
}

// Does nothing without an open transaction. SQLite ends one by itself after some errors, such as a
// full disk, and a plain ROLLBACK would then fail and hide the first error.
void Connection::rollback() {
    if (in_transaction()) exec("ROLLBACK");
}

// SQLite switches autocommit off between BEGIN and the commit or rollback, so zero means that a
// transaction is open.
bool Connection::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

bool Connection::is_read_only() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

std::int64_t Connection::last_insert_rowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

}  // namespace quorvane
