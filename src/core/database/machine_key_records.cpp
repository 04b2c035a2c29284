// The security_keys rows: the machine key pair and the machine id the backend
// issued. These operations log their errors and return a failure result.

#include <spdlog/spdlog.h>

#include "base/text.h"
#include "core/database/database.h"
#include "core/database/write_scope.h"

namespace quorvane {
namespace {

// OR REPLACE overwrites only where a uniqueness constraint conflicts, so one row per name depends
// on key_name being unique in the table.
constexpr std::string_view REPLACE_KEY_SQL = "INSERT OR REPLACE INTO security_keys (key_name, key_data) VALUES (?, ?)";
constexpr std::string_view SELECT_KEY_SQL = "SELECT key_data FROM security_keys WHERE key_name = ?";

}  // namespace

// Both rows are written in one committed_write call and share one transaction, so a new public key
// is not committed apart from its private key. The second argument is stored as given; it must
// already be in the form that decrypt_private_key accepts.
bool Database::save_keys(const std::string& public_key_pem, const std::string& protected_private_key) {
    try {
        committed_write(*this, [&](Connection& db) {
            db.execute(REPLACE_KEY_SQL, {std::string("public_key"), Blob{public_key_pem}});
            db.execute(REPLACE_KEY_SQL, {std::string("private_key"), Blob{protected_private_key}});
        });
        return true;
    } catch (const std::exception& e) {
        spdlog::error("Failed to save security keys to DB: {}", e.what());
        return false;
    }
}

// Reads the whole table in one query and picks the two names it knows; other rows, such as
// X-Key-ID, are skipped. A missing row leaves its member unset while read_ok is still true, so
// callers can tell "no keys yet" from "could not read".
KeyPairRead Database::load_keys() {
    try {
        KeyPairRead keys;
        for (const Row& row : cursor().query("SELECT key_name, key_data FROM security_keys")) {
            const auto name = sql_text(row[0]);
            if (name == "public_key") keys.public_key = sql_text(row[1]);
            else if (name == "private_key")
                keys.private_key = sql_text(row[1]);
        }
        keys.read_ok = true;
        return keys;
    } catch (const std::exception& e) {
        spdlog::error("Failed to load security keys from DB: {}", e.what());
        return {};
    }
}

// The first member tells whether the read worked. {true, nullopt} means that the row is absent or
// holds NULL; the default result in the catch block means that the query failed.
KeyRowRead Database::read_public_key_pem() {
    try {
        const auto row = _fetch_one(SELECT_KEY_SQL, {std::string("public_key")});
        return {true, row ? sql_text((*row)[0]) : std::nullopt};
    } catch (const std::exception& e) {
        spdlog::error("Failed to fetch public key from DB: {}", e.what());
        return {};
    }
}

// Drops the read flag, so a missing key and a failed read look the same here; use
// read_public_key_pem where that matters.
std::optional<std::string> Database::fetch_public_key_pem() { return read_public_key_pem().value; }

// A missing row, a NULL value and a failed decryption all end in a null result, so callers must
// test the key before using it.
PrivateKey Database::fetch_decrypted_private_key() {
    try {
        const auto row = _fetch_one(SELECT_KEY_SQL, {std::string("private_key")});
        const auto blob = row ? sql_text((*row)[0]) : std::nullopt;
        if (!blob) {
            spdlog::error("Private key not found in database.");
            return nullptr;
        }
        auto key = key_material().decrypt_private_key(*blob);
        // Thrown so that an empty result takes the same logging path as an exception from the
        // decryption.
        if (!key) throw std::runtime_error("no key came back");
        return key;
    } catch (const std::exception& e) {
        spdlog::error("Failed to decrypt and load private key: {}", e.what());
        return nullptr;
    }
}

bool Database::save_key_id(const std::string& key_id) {
    try {
        committed_write(*this, [&](Connection& db) {
            db.execute(REPLACE_KEY_SQL, {std::string("X-Key-ID"), Blob{key_id}});
        });
        return true;
    } catch (const std::exception& e) {
        spdlog::error("Failed to save X-Key-ID to DB: {}", e.what());
        return false;
    }
}

KeyRowRead Database::read_key_id() {
    try {
        const auto row = _fetch_one(SELECT_KEY_SQL, {std::string("X-Key-ID")});
        auto value = row ? sql_text((*row)[0]) : std::nullopt;
        // A value that is blank after trimming counts as no id, though the read still succeeded.
        // Any other value is returned exactly as stored, with surrounding spaces kept.
        if (value && trimmed(*value).empty()) value.reset();
        return {true, value};
    } catch (const std::exception& e) {
        spdlog::error("Failed to fetch X-Key-ID from DB: {}", e.what());
        return {};
    }
}

std::optional<std::string> Database::fetch_key_id() { return read_key_id().value; }

}  // namespace quorvane
