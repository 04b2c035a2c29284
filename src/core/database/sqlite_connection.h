#pragma once
// A thin owner of one SQLCipher connection: bound parameters only, cached
// prepared statements, rows readable by column name and by position.

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// Bytes stored in a BLOB column (kept apart from text so the column type survives).
struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// Text of a text or blob value; nothing for NULL; numbers in decimal.
std::optional<std::string> sql_text(const SqlValue& value);

// Any error SQLite reports; `code` is the primary result code.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }
    // The file's content is no store or is damaged ("not a database",
    // "corrupt", a failed integrity check). Anything else (busy, locked, full,
    // failing I/O, a locking race) is about the file's surroundings and never a
    // reason to replace it.
    bool is_damage() const;
    // A busy, locked, full, unreadable or unwritable file, or a locking race:
    // what an integrity check may raise without having found damage.
    bool is_environmental() const;

private:
    int code_;
};

class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqlValue> values)
        : names_(std::move(names)), values_(std::move(values)) {}
    std::size_t size() const { return values_.size(); }
    const SqlValue& operator[](std::size_t index) const { return values_.at(index); }
    // Throws std::out_of_range for a column the row does not have.
    const SqlValue& operator[](std::string_view name) const;
    const std::vector<std::string>& names() const { return *names_; }

private:
    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<SqlValue> values_;
};

class Connection {
public:
    // Opens `path` (created when absent), or a private in-memory database.
    // A read-only connection neither creates the file nor folds a write-ahead
    // log into it when it closes.
    static std::unique_ptr<Connection> open(const std::string& path, bool in_memory, bool read_only = false);
    // A connection to the in-memory store `name` of this process, shared by
    // every connection opened with that name while one of them stays open.
    // Readers do not wait on the table locks of a writer.
    static std::unique_ptr<Connection> open_shared_memory(const std::string& name);
    // Reads the file at `path` as it is on disk: without its write-ahead log
    // and without locks, for judging the file alone.
    static std::unique_ptr<Connection> open_file_alone(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void key(const std::string& passphrase);
    // The first `size` bytes of the open file, read through SQLite's own
    // handle (a second handle, once closed, would drop this process's locks
    // on the file); nothing when the file is shorter or in memory.
    std::optional<std::string> file_header(std::size_t size) const;
    void set_busy_timeout(int milliseconds);

    // Runs statements without parameters or results (pragmas, schema).
    void exec(std::string_view sql);
    std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& params = {});
    std::optional<Row> query_one(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Runs one statement and returns the number of changed rows. A data change
    // opens a write transaction first when none is open; it lasts until commit.
    int execute(std::string_view sql, const std::vector<SqlValue>& params = {});

    void begin();
    void commit();
    void rollback();
    bool in_transaction() const;
    bool is_read_only() const;  // the file opened, but cannot be written
    std::int64_t last_insert_rowid() const;

    // Closes the handle; a failure is reported and the handle is gone all the same.
    void close();

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3_stmt* prepared(std::string_view sql);
    void finalize_statements();
    void bind_all(sqlite3_stmt* stmt, const std::vector<SqlValue>& params);
    [[noreturn]] void fail(int rc) const;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
};

}  // namespace quorvane
