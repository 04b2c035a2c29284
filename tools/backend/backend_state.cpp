/*
 * Keeps enrolled machines and crash report entries in SQLite through one shared connection. The
 * constructor opens the database and creates absent tables; after that, each public operation
 * takes the mutex, prepares a Statement, binds values, steps it and reads the columns. The lock is
 * declared before the Statement, so the statement is finalized while the lock is still held.
 * Failures to open, prepare, step or exec surface as std::runtime_error carrying SQLite's message.
 */
#include "backend_state.h"

#include <sqlcipher/sqlite3.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "base/digest.h"

namespace backend {
namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // On failure SQLite leaves stmt_ null, so nothing leaks although a throwing constructor
        // never reaches the destructor.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary, such as the empty
        // string add_machine binds, may die before step().
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, long long value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    std::string text(int column) {
        // A NULL column gives a null pointer and becomes an empty string. The text is fetched
        // before its byte count, so the count refers to the UTF-8 form.
        const auto* p = sqlite3_column_text(stmt_, column);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string random_hex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no secure random bytes");
    return quorvane::to_hex(raw);
}

// Serves both as the keys looked up in the enrolment fields and as the bind order, so it must stay
// in step with the INSERT column list in add_machine.
const char* const MACHINE_COLUMNS[] = {"machine_uuid", "hostname", "manufacturer", "model",
                                       "os_name",      "os_build", "os_arch",      "app_version"};

}  // namespace

BackendState::BackendState(const std::filesystem::path& db_file) {
    if (sqlite3_open(db_file.c_str(), &db_) != SQLITE_OK) {
        // SQLite normally returns a handle even when opening fails. Its message must be copied
        // before the close, and the close must happen here because the destructor does not run
        // after a throwing constructor.
        const std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + db_file.string() + ": " + error);
    }
    exec("PRAGMA journal_mode=WAL");
    exec(
        "CREATE TABLE IF NOT EXISTS machines (machine_id TEXT PRIMARY KEY, public_key TEXT UNIQUE NOT NULL,"
        " machine_uuid TEXT, hostname TEXT, manufacturer TEXT, model TEXT, os_name TEXT, os_build TEXT,"
        " os_arch TEXT, app_version TEXT, enrolled_at TEXT DEFAULT CURRENT_TIMESTAMP)");
    exec(
        "CREATE TABLE IF NOT EXISTS crash_reports (id INTEGER PRIMARY KEY, machine_id TEXT, file TEXT,"
        " size INTEGER, received_at TEXT DEFAULT CURRENT_TIMESTAMP)");
}

BackendState::~BackendState() { sqlite3_close(db_); }

void BackendState::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before being freed.
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Holds the lock across lookup and insert, so two enrolments with the same key cannot both miss
// and then collide on the UNIQUE column. A missing "public_key" field throws std::out_of_range
// from at().
std::string BackendState::add_machine(const std::map<std::string, std::string>& fields) {
    std::lock_guard lock(mutex_);
    const std::string& public_key = fields.at("public_key");
    {
        Statement find(db_, "SELECT machine_id FROM machines WHERE public_key = ?");
        find.bind(1, public_key);
        // Re-enrolment returns here and leaves the stored host name, model and other details as
        // they were.
        if (find.step()) return find.text(0);
    }
    const std::string id = "qm_" + random_hex(16);
    Statement insert(db_,
                     "INSERT INTO machines (machine_id, public_key, machine_uuid, hostname, manufacturer, model,"
                     " os_name, os_build, os_arch, app_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, id).bind(2, public_key);
    int index = 3;
    for (const char* column : MACHINE_COLUMNS) {
        const auto it = fields.find(column);
        // The eight columns take parameters 3 to 10. An absent field is stored as an empty string,
        // not NULL.
        insert.bind(index++, it == fields.end() ? std::string() : it->second);
    }
    insert.step();
    return id;
}

std::optional<MachineRecord> BackendState::find_machine(const std::string& machine_id) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT machine_id, public_key FROM machines WHERE machine_id = ?");
    find.bind(1, machine_id);
    if (!find.step()) return std::nullopt;
    return MachineRecord{find.text(0), find.text(1)};
}

// Records only the file's name and size; id and received_at are filled in by SQLite.
void BackendState::add_crash_report(const std::string& machine_id, const std::string& stored_file, size_t size) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO crash_reports (machine_id, file, size) VALUES (?, ?, ?)");
    insert.bind(1, machine_id).bind(2, stored_file).bind(3, static_cast<long long>(size));
    insert.step();
}

}  // namespace backend
