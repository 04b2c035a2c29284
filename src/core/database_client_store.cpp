#include "core/database_client_store.h"

#include <stdexcept>

#include "core/database/database.h"

namespace quorvane {

std::optional<std::string> DatabaseClientStore::fetch_key_id() { return database_.fetch_key_id().value; }

bool DatabaseClientStore::save_key_id(const std::string& key_id) { return database_.save_key_id(key_id); }

PrivateKey DatabaseClientStore::fetch_decrypted_private_key() { return database_.fetch_decrypted_private_key(); }

std::optional<std::string> DatabaseClientStore::fetch_public_key_pem() {
    auto row = database_.fetch_public_key_pem();
    if (!row.read_ok) throw std::runtime_error("the stored public key cannot be read");
    return row.value;
}

bool DatabaseClientStore::save_keys(const std::string& public_pem, const std::string& protected_private_key) {
    return database_.save_keys(public_pem, protected_private_key);
}

long long DatabaseClientStore::get_clock_offset() { return database_.get_clock_offset(); }

void DatabaseClientStore::save_clock_offset(long long seconds) { database_.save_clock_offset(seconds); }

void DatabaseClientStore::close() { database_.close(); }

}  // namespace quorvane
