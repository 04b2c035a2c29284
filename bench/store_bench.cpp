// bulk_upsert_drivers of 10,000 rows on the encrypted store, against a plain
// loop of prepared inserts in one transaction on an unencrypted SQLite file
// with the same table, and against the same loop on an encrypted file (so the
// store's own cost shows apart from the encryption's). Goal: within 2 times
// the plain loop.
//
// A thread's first connection to the store, against the two passphrase-keyed
// connections (a read-only proof, then the connection) it took before the key
// was derived once, and against an unencrypted open.

#include <benchmark/benchmark.h>

// SQLCipher's header declares sqlite3_key only when this macro is defined, so it has to stand
// above the include.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/database/database.h"
#include "core/database/store_key.h"

namespace {

namespace fs = std::filesystem;
constexpr int ROWS = 10000;
// Only the key is read from these settings. It must be the same for every folder, because files
// that the store made elsewhere are opened with it.
const std::string PASSPHRASE = quorvane::bench::store_settings("/").key;

// Every insert benchmark builds this list before its loop, so making the JSON is not timed and all
// of them write the same rows.
std::vector<nlohmann::json> driver_rows() {
    std::vector<nlohmann::json> rows;
    rows.reserve(ROWS);
    for (int i = 0; i < ROWS; ++i) rows.push_back(quorvane::bench::driver_row(i));
    return rows;
}

// Times the store's own bulk write. Emptying the table and committing that happen with the clock
// stopped, so each timed pass starts from an empty table and does not measure replacing the
// previous pass's rows.
void BM_BulkUpsertDrivers(benchmark::State& state) {
    const fs::path folder = quorvane::bench::fresh_folder();
    quorvane::Database store(quorvane::bench::store_settings(folder));
    const auto rows = driver_rows();
    for (auto _ : state) {
        state.PauseTiming();
        store.connection().execute("DELETE FROM system_drivers");
        store.connection().commit();
        state.ResumeTiming();
        store.bulk_upsert_drivers(rows, 1);
    }
    // Turns the time into a rate of rows: 3 iterations count as 30,000 items.
    state.SetItemsProcessed(state.iterations() * ROWS);
    store.close();
    fs::remove_all(folder);
}

// Accepts DONE and ROW besides OK, so the same check serves sqlite3_step as well as open, key,
// prepare and exec. The exception copies the message, which belongs to the connection.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The baseline for both files. `encrypted` changes nothing but the key step, so the difference
// between the two runs is the cost of encryption.
void plain_insert_loop(benchmark::State& state, bool encrypted) {
    const fs::path folder = quorvane::bench::fresh_folder();
    sqlite3* db = nullptr;
    check(sqlite3_open((folder / "plain.db").c_str(), &db), db);
    if (encrypted) check(sqlite3_key(db, PASSPHRASE.data(), static_cast<int>(PASSPHRASE.size())), db);
    // Each insert also maintains the primary key's index and the three indexes made here, so their
    // upkeep is part of the measured time.
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL;"
                       "CREATE TABLE system_drivers (hardware_id TEXT, driver_id TEXT PRIMARY KEY, device_id TEXT,"
                       " device_name TEXT, category TEXT, installed_version TEXT, latest_version TEXT,"
                       " driver_date TEXT, publisher TEXT, update_date TEXT, update_status TEXT,"
                       " last_scan_id INTEGER, status TEXT, last_checked_at DATETIME DEFAULT CURRENT_TIMESTAMP);"
                       "CREATE INDEX idx_driver_update_status ON system_drivers (update_status);"
                       "CREATE INDEX idx_driver_category ON system_drivers (category);"
                       "CREATE INDEX idx_driver_last_scan ON system_drivers (last_scan_id);",
                       nullptr, nullptr, nullptr),
          db);
    const auto rows = driver_rows();
    sqlite3_stmt* insert = nullptr;
    // Compiled once, outside the loop. The 13 placeholders are the 11 texts of `columns`, then
    // last_scan_id and status; the time of the check is filled in by SQL.
    check(sqlite3_prepare_v2(db,
                             "INSERT OR REPLACE INTO system_drivers (driver_id, hardware_id, device_id, device_name,"
                             " category, installed_version, latest_version, driver_date, publisher, update_date,"
                             " update_status, last_scan_id, status, last_checked_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)",
                             -1, &insert, nullptr),
          db);
    // The order must match the first 11 placeholders. Each row needs all these keys with string
    // values: get_ref throws on another type, and operator[] on a const object does not check for
    // a missing key.
    const char* columns[] = {"driver_id", "hardware_id",       "device_id",      "device_name",
                             "category",  "installed_version", "latest_version", "driver_date",
                             "publisher", "update_date",       "update_status"};
    for (auto _ : state) {
        state.PauseTiming();
        // No transaction is open here, so the delete commits by itself before the clock resumes.
        check(sqlite3_exec(db, "DELETE FROM system_drivers", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
        // One transaction spans all the rows; without it every insert would be a commit of its own
        // and the baseline far slower.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        for (const auto& row : rows) {
            int index = 1;
            for (const char* column : columns) {
                const std::string& text = row[column].get_ref<const std::string&>();
                // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the measured
                // time includes that copy.
                sqlite3_bind_text(insert, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            // After the 11 texts `index` is 12, the place of last_scan_id, and the increment
            // leaves 13 for status.
            sqlite3_bind_int64(insert, index++, 1);
            const std::string& status = row["status"].get_ref<const std::string&>();
            sqlite3_bind_text(insert, index, status.data(), static_cast<int>(status.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(insert), db);
            // A stepped statement must be reset before it can be bound again. Reset keeps the old
            // values, but the next row overwrites all 13.
            sqlite3_reset(insert);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    fs::remove_all(folder);
}

void BM_PlainPreparedInserts(benchmark::State& state) { plain_insert_loop(state, false); }
void BM_EncryptedPlainInserts(benchmark::State& state) { plain_insert_loop(state, true); }

// Opens `path` and reads its schema, as every connection's first read does.
void open_and_read(const fs::path& path, const std::string& key, bool read_only) {
    sqlite3* db = nullptr;
    const int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    check(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), db);
    // An empty key means an unencrypted file, which is how the plain benchmark uses this function.
    if (!key.empty()) check(sqlite3_key(db, key.data(), static_cast<int>(key.size())), db);
    // sqlite3_key alone reads nothing. This query makes SQLCipher derive the key and decrypt the
    // first page, so it brings that cost into the measurement and makes a wrong key fail.
    check(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// A store file with its schema, made by the store itself.
fs::path made_store(const fs::path& folder) {
    quorvane::Database store(quorvane::bench::store_settings(folder));
    store.close();
    return folder / "system.bin";
}

// The store is set up and closed before the loop, and closed again untimed after each read, so
// every get_setting starts without a connection. The time covers opening one and reading the
// setting.
void BM_StoreThreadConnection(benchmark::State& state) {
    const fs::path folder = quorvane::bench::fresh_folder();
    quorvane::Database store(quorvane::bench::store_settings(folder));
    store.close();
    for (auto _ : state) {
        store.get_setting("language");
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}

// One iteration is two opens, so the reported time is for the pair; each open derives the key from
// the passphrase again.
void BM_PassphraseConnectionPair(benchmark::State& state) {
    const fs::path folder = quorvane::bench::fresh_folder();
    const fs::path db = made_store(folder);
    for (auto _ : state) {
        open_and_read(db, PASSPHRASE, true);
        open_and_read(db, PASSPHRASE, false);
    }
    fs::remove_all(folder);
}

void BM_DerivedKeyConnection(benchmark::State& state) {
    const fs::path folder = quorvane::bench::fresh_folder();
    const fs::path db = made_store(folder);
    // The salt is stored at the start of the file and differs between files, so it has to come
    // from this one. Reading it and deriving the key stay outside the loop, which leaves only
    // opens with a ready key to be timed.
    const auto salt = quorvane::Connection::open(db.string(), false, true)->file_header(quorvane::StoreKey::SALT_SIZE);
    const std::string key = quorvane::StoreKey::raw_key_text(PASSPHRASE, *salt);
    for (auto _ : state) open_and_read(db, key, false);
    fs::remove_all(folder);
}

void BM_PlainConnection(benchmark::State& state) {
    const fs::path folder = quorvane::bench::fresh_folder();
    const fs::path db = folder / "plain.db";
    // This first open creates the file, so the timed ones find it in place. Nothing is written to
    // it, so its schema is empty.
    open_and_read(db, "", false);
    for (auto _ : state) open_and_read(db, "", false);
    fs::remove_all(folder);
}

}  // namespace

// Results appear in the order of registration: the two baselines come before the bulk write, and
// the plain open before the keyed ones.
BENCHMARK(BM_PlainPreparedInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptedPlainInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkUpsertDrivers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassphraseConnectionPair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DerivedKeyConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreThreadConnection)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
