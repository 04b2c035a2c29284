// The part of ConnectionManager that decides, at construction, what to do
// with a store file that the passphrase does not open or that is damaged.

#include <system_error>

#include <spdlog/spdlog.h>

#include "core/database/connection_manager.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

fs::path with_suffix(fs::path path, const char* suffix) {
    path += suffix;
    return path;
}

// Copies the store with its write-ahead log and shared-memory index (so the
// copy opens with every committed page), keeping the file times, then removes
// them, log first: a new store must never pick up pages of the old log.
void move_store_to_backup(const fs::path& store, const fs::path& backup) {
    // An older copy goes first, so the new one is made with the store's owner-only mode.
    const auto copy = [](const fs::path& from, const fs::path& to) {
        fs::remove(to);
        fs::copy_file(from, to);
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
        fs::last_write_time(to, fs::last_write_time(from));
    };
    copy(store, backup);
    for (const char* side : {"-wal", "-shm"}) {
        const fs::path from = with_suffix(store, side);
        const fs::path to = with_suffix(backup, side);
        if (fs::exists(from)) copy(from, to);
        else
            fs::remove(to);
    }
    fs::remove(with_suffix(store, "-wal"));
    fs::remove(with_suffix(store, "-shm"));
    if (!fs::remove(store)) throw fs::filesystem_error("the store file vanished", store, std::error_code());
}

// Moves an existing store (with its side files) to `extension` beside it; a
// failure is logged with `failure` and passed on.
void back_up_store(const fs::path& store, const char* extension, const char* failure, const char* what) {
    std::error_code ec;
    if (!fs::exists(store, ec)) return;
    const fs::path backup = fs::path(store).replace_extension(extension);
    try {
        move_store_to_backup(store, backup);
    } catch (const std::exception& e) {
        spdlog::error("{}: {}", failure, e.what());
        throw;
    }
    spdlog::warn("{} backed up to {}", what, backup.string());
}

}  // namespace

void ConnectionManager::save_fingerprint_snapshot() {
    try {
        snapshot_.save(snapshot_.current_components());
    } catch (const std::exception& e) {
        spdlog::error("Fingerprint snapshot save failed: {}", e.what());
    }
}

void ConnectionManager::warn_if_store_file_is_empty() const {
    std::error_code ec;
    if (!fs::is_regular_file(db_path_, ec) || fs::file_size(db_path_, ec) != 0 || ec) return;
    spdlog::warn(
        "The store file {} is empty: a new store is made in its place, so the settings start from their defaults and "
        "this machine is enrolled again as a new one.",
        db_path_.string());
}

// A log beside the store that is not the store's own (a store copied back
// over a newer one, another store's log) fails every start the same way. The
// store file is judged alone, without the log and without writing; when it is
// sound the log is the fault and is kept as a backup, out of the store's way.
bool ConnectionManager::set_aside_mismatched_log() {
    const fs::path log = with_suffix(db_path_, "-wal");
    std::error_code ec;
    if (fs::file_size(log, ec) == 0 || ec || fs::file_size(db_path_, ec) == 0 || ec) return false;
    try {
        open_proven(db_path_, Access::file_alone, true)->close();
    } catch (const std::exception& e) {
        spdlog::info("The store file does not prove sound without its write-ahead log either: {}", e.what());
        return false;
    }
    const fs::path backup = MISMATCHED_LOG_BACKUP_PATH(db_path_);
    fs::rename(log, backup, ec);
    if (ec) {
        spdlog::error("Cannot move the mismatched write-ahead log aside: {}", ec.message());
        return false;
    }
    // The index described the old log; the next connection would rebuild it anyway.
    fs::remove(with_suffix(db_path_, "-shm"), ec);
    spdlog::warn(
        "The write-ahead log beside the store does not belong to it: moved to {}; the store is used without it.",
        backup.string());
    return true;
}

std::unique_ptr<Connection> ConnectionManager::_bootstrap_database() {
    warn_if_store_file_is_empty();
    // The file is proven: its snapshot records the hardware behind this key,
    // so a later change of hardware can be told from damage. Without one,
    // every change of the key's inputs would lock the store away.
    const auto use_proven_store = [this] {
        auto connection = _create_connection(db_path_, true, true);
        std::error_code ec;
        if (!fs::exists(snapshot_.path(), ec) && !ec) save_fingerprint_snapshot();
        return connection;
    };
    try {
        return use_proven_store();
    } catch (const KeyProofFailure& failure) {
        if (set_aside_mismatched_log()) return use_proven_store();
        const auto snapshot = snapshot_.load();
        const auto current = snapshot_.current_components();
        std::error_code ec;
        const bool exists = fs::exists(db_path_, ec);
        if (!snapshot) {
            if (exists)
                spdlog::warn(
                    "Key mismatch with an existing DB but no fingerprint snapshot on file - cannot confirm hardware "
                    "change.");
            throw DatabaseKeyMismatchAnomaly(failure.what());
        }
        if (!snapshot->is_object())
            throw std::runtime_error("the fingerprint snapshot " + snapshot_.path().string() +
                                     " holds no JSON object and cannot be classified");
        if (FingerprintSnapshot::classify_change(*snapshot, current)) {
            spdlog::warn(
                "Database authentication failed AND hardware fingerprint changed meaningfully - treating as "
                "legitimate re-provisioning: {}",
                failure.what());
            return _reprovision_database(current);
        }
        spdlog::error(
            "Database authentication failed but hardware fingerprint is unchanged - NOT treating as "
            "re-provisioning: {}",
            failure.what());
        throw DatabaseKeyMismatchAnomaly(failure.what());
    } catch (const DatabaseError& error) {
        // Busy, locked, full or failing files are not damage: they go to the
        // constructor's fallback and the file stays as it is.
        if (!error.is_damage()) throw;
        if (set_aside_mismatched_log()) return use_proven_store();
        spdlog::warn("Database integrity check failed or file corrupted: {}. Attempting recovery...", error.what());
        back_up_store(db_path_, ".corrupt.bak", "Failed to backup/remove corrupted database file", "Corrupt database");
        auto connection = _create_connection(db_path_, true, false);
        snapshot_.save(snapshot_.current_components());
        return connection;
    }
}

std::unique_ptr<Connection> ConnectionManager::_reprovision_database(const nlohmann::ordered_json& components) {
    back_up_store(db_path_, ".reprovisioned.bak", "Failed to backup/remove DB during re-provisioning",
                  "Pre-reprovisioning DB");
    auto connection = _create_connection(db_path_, true, false);
    snapshot_.save(components);
    return connection;
}

}  // namespace quorvane
