#pragma once
// Every raw access to the encrypted store: one connection per thread, at most
// `max_connections` of them, one re-entrant write lock, the bootstrap that
// decides at construction whether the file can be used, and the in-memory
// fallback when it cannot.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "core/database/fingerprint_snapshot.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_key.h"
#include "core/database/store_identity.h"

namespace quorvane {

// No slot became free in time: back-pressure, not damage.
class ConnectionPoolExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key does not open the file and the snapshot does not explain it.
class DatabaseKeyMismatchAnomaly : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The passphrase did not open the file ("Database authentication failed.").
class KeyProofFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConnectionManager {
public:
    static constexpr int DEFAULT_MAX_CONNECTIONS = 10;

    explicit ConnectionManager(StoreSettings settings = {});
    virtual ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // The calling thread's connection, opened on first use. Throws
    // ConnectionPoolExhausted, or the error of a failed in-memory open.
    Connection& connection();
    Connection& cursor() { return connection(); }
    std::recursive_mutex& write_lock() { return write_lock_; }

    // Closes the calling thread's connection and frees its slot.
    void close();
    void close_all() { close(); }

    int active_connection_count() const;
    // Threads waiting now for a free slot: the pool's back-pressure, as it happens.
    int slot_waiter_count() const;
    // True once the store runs in memory: every thread then shares one
    // in-memory store with the full schema, gone when this object goes. The
    // user must be told, since nothing written then is kept.
    bool is_fallback_mode() const { return is_fallback_mode_.load(); }
    const std::filesystem::path& db_path() const { return db_path_; }

    // Saves the current hardware digests beside the store; failures are logged.
    void save_fingerprint_snapshot();

    // Creates every table and index that is absent.
    void create_tables();
    static void create_schema(Connection& db);

    // The key-pair functions this store was built with.
    const StoreKeyMaterial& key_material() const { return key_material_; }

protected:
    std::unique_ptr<Connection> _create_connection(const std::filesystem::path& path,
                                                   bool _slot_already_acquired = false,
                                                   bool run_integrity_check = false);
    void _acquire_connection_slot();
    void _release_connection_slot();
    void _reap_dead_slots();
    void _track_connection_opened();
    void _track_connection_closed();

    std::unique_ptr<Connection> _bootstrap_database();
    std::unique_ptr<Connection> _reprovision_database(const nlohmann::ordered_json& components);

private:
    class Slots;
    void enter_fallback_mode();
    void store_thread_connection(std::unique_ptr<Connection> connection);
    // How a connection reaches the file: to use it, to judge it without
    // writing, or to judge the main file without its write-ahead log.
    enum class Access { read_write, read_only, file_alone };
    // Opens `path` keyed with the derived key (the passphrase when that fails
    // and the passphrase works) and proves it.
    std::unique_ptr<Connection> open_proven(const std::filesystem::path& path, Access access, bool run_integrity_check);
    // Moves a write-ahead log that does not belong to the store aside, when
    // the store file alone proves sound; true when it did.
    bool set_aside_mismatched_log();
    void warn_if_store_file_is_empty() const;

    std::filesystem::path db_path_;
    std::unique_ptr<StoreKey> key_;
    StoreKeyMaterial key_material_;
    const std::uint64_t id_;
    std::recursive_mutex write_lock_;
    std::atomic<bool> is_fallback_mode_{false};
    std::atomic<bool> fallback_announced_{false};
    StoreIdentity identity_;
    FingerprintSnapshot snapshot_;
    int max_connections_;
    double acquire_timeout_;
    std::unique_ptr<Slots> slots_;
    // Keeps the session's shared in-memory store alive (and holds its schema)
    // from the first fallback connection until this object goes.
    std::mutex memory_mutex_;
    std::unique_ptr<Connection> memory_anchor_;
    mutable std::mutex counter_mutex_;
    int active_connections_ = 0;
};

}  // namespace quorvane
