#include "core/database/connection_manager.h"

#include "platform/private_files.h"

#include <chrono>
#include <cmath>
#include <system_error>
#include <unordered_map>

#include <unistd.h>

#include <spdlog/spdlog.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace quorvane {
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> g_next_manager_id{1};
std::atomic<std::uint64_t> g_next_thread_serial{1};

// Set once this thread's storage is gone (at thread or process exit), so a
// store object destroyed later does not reach for it.
thread_local bool t_store_gone = false;

// What one thread holds: its connection to each store object, and a flag that
// tells the slot pool once the thread has ended.
struct ThreadStore {
    const std::uint64_t serial = g_next_thread_serial.fetch_add(1);
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;

    ~ThreadStore() {
        connections.clear();
        alive->store(false);
        t_store_gone = true;
    }
};

ThreadStore& thread_store() {
    thread_local ThreadStore store;
    return store;
}

// 30.0 rather than 30, as the pool's message has always read.
std::string seconds_text(double seconds) {
    if (std::floor(seconds) == seconds) return fmt::format("{:.1f}", seconds);
    return fmt::format("{}", seconds);
}

StoreIdentity with_machine_defaults(StoreIdentity identity) {
    const StoreIdentity machine = StoreIdentity::machine();
    if (!identity.passphrase) identity.passphrase = machine.passphrase;
    if (!identity.os_machine_id) identity.os_machine_id = machine.os_machine_id;
    if (!identity.windows_device_id) identity.windows_device_id = machine.windows_device_id;
    if (!identity.system_uuid_and_cpu_id) identity.system_uuid_and_cpu_id = machine.system_uuid_and_cpu_id;
    return identity;
}

// The data folder is private to the user and every store file owner-only,
// narrowed here when an older run left them wider. Without an absolute
// data folder there is no store: a relative one would land in whatever the
// working folder is. Returns why the folder cannot be used, or "".
std::string prepare_store_folder(const fs::path& db) {
    if (db.empty() || !db.is_absolute() || db.parent_path() == db.root_path())
        return "No application-data folder for the store (" + db.string() + ")";
    std::string why;
    if (!platform::ensure_private_folder(db.parent_path(), &why)) return "The store's data folder is unusable: " + why;
    for (const fs::path& file : store_files(db)) {
        if (!platform::make_owner_only(file, &why)) spdlog::warn("Cannot make {} owner-only: {}", file.string(), why);
    }
    return {};
}

}  // namespace

// A bounded counting semaphore and the set of threads that hold one of its permits.
class ConnectionManager::Slots {
public:
    explicit Slots(int permits) : max_(permits), free_(permits) {}

    bool try_acquire_for(std::chrono::duration<double> timeout) {
        std::unique_lock lock(mutex_);
        if (free_ == 0) {
            ++waiting_;
            const bool freed = available_.wait_for(lock, timeout, [this] { return free_ > 0; });
            --waiting_;
            if (!freed) return false;
        }
        --free_;
        return true;
    }
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    bool try_acquire() {
        std::lock_guard lock(mutex_);
        if (free_ == 0) return false;
        --free_;
        return true;
    }
    // False when every permit is free already.
    bool release() {
        {
            std::lock_guard lock(mutex_);
            if (free_ >= max_) return false;
            ++free_;
        }
        available_.notify_one();
        return true;
    }

    std::mutex owners_mutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> owners;

private:
    const int max_;
    int free_;
    int waiting_ = 0;
    std::mutex mutex_;
    std::condition_variable available_;
};

ConnectionManager::ConnectionManager(StoreSettings settings)
    : db_path_(settings.db_path.empty() ? DB_PATH() : settings.db_path),
      id_(g_next_manager_id.fetch_add(1)),
      identity_(with_machine_defaults(std::move(settings.identity))),
      snapshot_(FINGERPRINT_SNAPSHOT_PATH(db_path_), identity_),
      max_connections_(settings.max_connections > 0 ? settings.max_connections : DEFAULT_MAX_CONNECTIONS),
      acquire_timeout_(settings.connection_acquire_timeout),
      slots_(std::make_unique<Slots>(max_connections_)) {
    key_material_ = std::move(settings.key_material);
    const StoreKeyMaterial machine_keys = StoreKeyMaterial::machine();
    if (!key_material_.generate_key_pair) key_material_.generate_key_pair = machine_keys.generate_key_pair;
    if (!key_material_.decrypt_private_key) key_material_.decrypt_private_key = machine_keys.decrypt_private_key;

    std::string key_problem;
    try {
        key_ = std::make_unique<StoreKey>(settings.key.empty() ? identity_.passphrase() : settings.key);
        if (key_->empty()) key_problem = "the passphrase is empty";
    } catch (const std::exception& e) {
        key_problem = e.what();
    }
    if (!key_) key_ = std::make_unique<StoreKey>();

    const std::string folder_problem = prepare_store_folder(db_path_);

    _acquire_connection_slot();
    std::unique_ptr<Connection> first;
    const auto open_in_memory = [this] {
        enter_fallback_mode();
        try {
            return _create_connection(db_path_, true);
        } catch (...) {
            _release_connection_slot();
            throw;
        }
    };
    try {
        if (!folder_problem.empty()) throw std::runtime_error(folder_problem);
        if (!key_problem.empty()) throw std::runtime_error("No database passphrase: " + key_problem);
        first = _bootstrap_database();
    } catch (const DatabaseKeyMismatchAnomaly& e) {
        spdlog::critical(
            "Database key mismatch with NO corresponding hardware change detected: {}. This looks like a bug or "
            "data corruption, not legitimate re-provisioning.",
            e.what());
        first = open_in_memory();
    } catch (const std::exception& e) {
        spdlog::critical("Database bootstrap failed completely: {}. Falling back to limited in-memory mode.", e.what());
        first = open_in_memory();
    }
    store_thread_connection(std::move(first));
    try {
        create_tables();
    } catch (...) {
        try {
            close();
        } catch (...) {
        }
        throw;
    }
}

ConnectionManager::~ConnectionManager() {
    try {
        close();
    } catch (const std::exception& e) {
        spdlog::error("Closing the store connection failed: {}", e.what());
    }
    memory_anchor_.reset();
}

void ConnectionManager::enter_fallback_mode() {
    is_fallback_mode_.store(true);
    if (!fallback_announced_.exchange(true))
        spdlog::warn(
            "The encrypted store {} cannot be used: this run works on a temporary in-memory store and keeps none "
            "of its changes.",
            db_path_.string());
}

void ConnectionManager::store_thread_connection(std::unique_ptr<Connection> connection) {
    thread_store().connections[id_] = std::move(connection);
    _track_connection_opened();
}

Connection& ConnectionManager::connection() {
    auto& store = thread_store();
    if (auto it = store.connections.find(id_); it != store.connections.end()) return *it->second;
    std::unique_ptr<Connection> opened;
    try {
        opened = _create_connection(db_path_);
    } catch (const ConnectionPoolExhausted&) {
        throw;
    } catch (const std::exception& e) {
        spdlog::error("Failed to lazily create thread connection: {}. Degrading globally to fallback mode.", e.what());
        enter_fallback_mode();
        opened = _create_connection(db_path_);
    }
    Connection& result = *opened;
    store_thread_connection(std::move(opened));
    return result;
}

void ConnectionManager::close() {
    if (t_store_gone) return;
    auto& store = thread_store();
    auto it = store.connections.find(id_);
    if (it == store.connections.end()) return;
    std::unique_ptr<Connection> connection = std::move(it->second);
    store.connections.erase(it);
    std::exception_ptr failure;
    try {
        connection->close();
    } catch (...) {
        failure = std::current_exception();
    }
    _release_connection_slot();
    _track_connection_closed();
    if (failure) std::rethrow_exception(failure);
}

int ConnectionManager::slot_waiter_count() const { return slots_->waiting(); }

int ConnectionManager::active_connection_count() const {
    std::lock_guard lock(counter_mutex_);
    return active_connections_;
}

void ConnectionManager::_track_connection_opened() {
    std::lock_guard lock(counter_mutex_);
    ++active_connections_;
}

void ConnectionManager::_track_connection_closed() {
    std::lock_guard lock(counter_mutex_);
    if (active_connections_ > 0) --active_connections_;
}

void ConnectionManager::_acquire_connection_slot() {
    _reap_dead_slots();
    const std::chrono::duration<double> timeout(acquire_timeout_ > 0 ? acquire_timeout_ : 0.0);
    if (!slots_->try_acquire_for(timeout)) {
        _reap_dead_slots();
        if (!slots_->try_acquire())
            throw ConnectionPoolExhausted(fmt::format(
                "Timed out after {}s waiting for a free database connection slot (max_connections={}). Too many "
                "threads are holding open DB connections without closing them.",
                seconds_text(acquire_timeout_), max_connections_));
    }
    auto& store = thread_store();
    std::lock_guard lock(slots_->owners_mutex);
    slots_->owners[store.serial] = store.alive;
}

void ConnectionManager::_release_connection_slot() {
    {
        std::lock_guard lock(slots_->owners_mutex);
        slots_->owners.erase(thread_store().serial);
    }
    if (!slots_->release()) spdlog::error("ConnectionManager: semaphore released more times than acquired.");
}

void ConnectionManager::_reap_dead_slots() {
    std::size_t dead = 0;
    {
        std::lock_guard lock(slots_->owners_mutex);
        for (auto it = slots_->owners.begin(); it != slots_->owners.end();) {
            if (!it->second->load()) {
                it = slots_->owners.erase(it);
                ++dead;
            } else {
                ++it;
            }
        }
    }
    for (std::size_t i = 0; i < dead; ++i) {
        slots_->release();
        _track_connection_closed();
    }
}

namespace {

// Keys a connection and proves the key (and, when asked, the file's pages).
void prove_connection(Connection& connection, const std::string& key, bool run_integrity_check) {
    if (!key.empty()) connection.key(key);
    // Waiting on another writer applies to the first read as well.
    connection.set_busy_timeout(5000);
    try {
        connection.query("SELECT count(*) FROM sqlite_master;");
    } catch (const DatabaseError& e) {
        // A wrong key and a file that is no database read alike; a busy,
        // locked or failing file is no key problem and passes on as it is.
        if (!e.is_damage()) throw;
        spdlog::error("Database authentication failed. The encryption key is incorrect or the database is corrupted.");
        throw KeyProofFailure("Database authentication failed.");
    }
    if (!run_integrity_check) return;
    try {
        const auto row = connection.query_one("PRAGMA integrity_check;");
        const std::string first = row ? sql_text((*row)[0]).value_or("") : std::string();
        if (first != "ok")
            throw DatabaseError("Integrity check failed: " + (row ? first : std::string("no result")), SQLITE_CORRUPT);
    } catch (const DatabaseError& e) {
        spdlog::error("PRAGMA integrity_check raised an error: {}", e.what());
        // A page that fails its authentication is reported as a plain error.
        if (e.is_environmental()) throw;
        throw DatabaseError("Database integrity compromised.", SQLITE_CORRUPT);
    }
}

}  // namespace

std::unique_ptr<Connection> ConnectionManager::open_proven(const fs::path& path, Access access,
                                                           bool run_integrity_check) {
    const auto open = [&] {
        if (access == Access::file_alone) return Connection::open_file_alone(path.string());
        return Connection::open(path.string(), false, access == Access::read_only);
    };
    {
        auto connection = open();
        const std::string key = key_->for_salt(connection->file_header(StoreKey::SALT_SIZE));
        try {
            prove_connection(*connection, key, run_integrity_check);
            return connection;
        } catch (const KeyProofFailure&) {
            if (key == key_->passphrase()) throw;
        }
    }
    // A failed key stays on its connection: the passphrase gets a fresh one.
    auto connection = open();
    prove_connection(*connection, key_->passphrase(), run_integrity_check);
    spdlog::warn("The store opens with its passphrase but not with the derived key; every connection derives it now.");
    key_->use_passphrase_only();
    return connection;
}

namespace {

bool has_content(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return !ec && size > 0;
}

}  // namespace

std::unique_ptr<Connection> ConnectionManager::_create_connection(const fs::path& path, bool _slot_already_acquired,
                                                                  bool run_integrity_check) {
    if (!_slot_already_acquired) _acquire_connection_slot();
    try {
        const bool in_memory = is_fallback_mode();
        if (!in_memory) {
            // An existing file is judged on a read-only connection first: one
            // that fails the proof must not fold a log that lies beside the
            // file (perhaps another store's) into it when it closes.
            if (has_content(path)) {
                auto probe = open_proven(path, Access::read_only, run_integrity_check && path == db_path_);
                probe->close();
            } else {
                std::string why;
                // Owner-only from the start: SQLite gives its log and index the file's mode.
                if (!platform::create_private_file_if_missing(path, &why))
                    throw DatabaseError("cannot create the store file " + why, SQLITE_CANTOPEN);
            }
        }
        std::unique_ptr<Connection> connection;
        if (in_memory) {
            // One store for the whole session: what one thread writes (keys,
            // the machine id) the others read, until the program ends.
            const std::string name = fmt::format("qrvn-fallback-{}-{}", static_cast<long>(::getpid()), id_);
            {
                std::lock_guard lock(memory_mutex_);
                if (!memory_anchor_) {
                    auto anchor = Connection::open_shared_memory(name);
                    create_schema(*anchor);
                    anchor->commit();
                    memory_anchor_ = std::move(anchor);
                }
            }
            connection = Connection::open_shared_memory(name);
            connection->set_busy_timeout(5000);
        } else {
            connection = open_proven(path, Access::read_write, false);
        }
        // A write-protected file opens for reading only; the first write would fail.
        if (!in_memory && connection->is_read_only())
            throw DatabaseError("The store file is read-only.", SQLITE_READONLY);
        const auto mode = connection->query_one("PRAGMA journal_mode=WAL;");
        const std::string journal = mode ? sql_text((*mode)[0]).value_or("") : std::string();
        if (!in_memory && journal != "wal")
            throw DatabaseError("The store cannot keep a write-ahead log (journal mode \"" + journal + "\").",
                                SQLITE_READONLY);
        connection->commit();
        return connection;
    } catch (...) {
        if (!_slot_already_acquired) _release_connection_slot();
        throw;
    }
}

}  // namespace quorvane
