#pragma once
// The encrypted store seen through what the backend client and enrolment need.

#include "core/client_store.h"

namespace quorvane {

class Database;

class DatabaseClientStore : public ClientStore {
public:
    explicit DatabaseClientStore(Database& database) : database_(database) {}

    std::optional<std::string> fetch_key_id() override;
    bool save_key_id(const std::string& key_id) override;
    PrivateKey fetch_decrypted_private_key() override;
    // Throws when the row cannot be read: a read failure is no missing key, and
    // must not lead to a second pair replacing the enrolled one.
    std::optional<std::string> fetch_public_key_pem() override;
    bool save_keys(const std::string& public_pem, const std::string& protected_private_key) override;
    long long get_clock_offset() override;
    void save_clock_offset(long long seconds) override;
    void close() override;

private:
    Database& database_;
};

}  // namespace quorvane
