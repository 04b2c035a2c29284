#include "core/database_client_store.h"

#include <algorithm>
#include <cctype>

#include "core/database/database.h"

namespace quorvane {

namespace {

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::optional<std::string> DatabaseClientStore::fetch_key_id() {
    const KeyRowRead row = database_.fetch_key_id();
    if (!row.read_ok || !row.value || blank(*row.value)) return std::nullopt;
    return row.value;
}

bool DatabaseClientStore::save_key_id(const std::string& key_id) { return database_.save_key_id(key_id); }

PrivateKey DatabaseClientStore::fetch_decrypted_private_key() { return database_.fetch_decrypted_private_key(); }

std::optional<std::string> DatabaseClientStore::fetch_public_key_pem() {
    const KeyRowRead row = database_.fetch_public_key_pem();
    return row.read_ok ? row.value : std::nullopt;
}

bool DatabaseClientStore::save_keys(const std::string& public_pem, const std::string& protected_private_key) {
    return database_.save_keys(public_pem, protected_private_key);
}

long long DatabaseClientStore::get_clock_offset() { return database_.get_clock_offset(); }

void DatabaseClientStore::save_clock_offset(long long seconds) { database_.save_clock_offset(seconds); }

}  // namespace quorvane
