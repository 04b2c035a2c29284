#pragma once
// A ClientStore in memory with switches for the store failures the client must survive.

#include <spdlog/spdlog.h>

#include <mutex>
#include <stdexcept>

#include "core/client_store.h"
#include "core/key_material.h"

namespace quorvane::test {

inline const std::string TEST_ENTROPY(64, 'a');

class MemoryClientStore : public ClientStore {
public:
    std::optional<std::string> key_id;
    std::optional<std::string> public_pem;
    std::optional<std::string> private_blob;
    std::optional<long long> clock_offset;
    std::string entropy = TEST_ENTROPY;
    bool fail_save_key_id = false;
    bool fail_save_keys = false;
    bool fail_offset_read = false;
    bool fail_key_reads = false;
    int private_key_loads = 0;
    int closes = 0;

    void make_keys() {
        auto [blob, pem] = generate_key_pair(entropy);
        private_blob = blob;
        public_pem = pem;
    }

    std::optional<std::string> fetch_key_id() override {
        std::lock_guard lock(mutex_);
        if (!key_id || key_id->find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
        return key_id;
    }
    bool save_key_id(const std::string& id) override {
        std::lock_guard lock(mutex_);
        if (fail_save_key_id) {
            spdlog::error("Failed to save X-Key-ID to DB: disk I/O error");
            return false;
        }
        key_id = id;
        return true;
    }
    PrivateKey fetch_decrypted_private_key() override {
        std::optional<std::string> blob;
        {
            std::lock_guard lock(mutex_);
            ++private_key_loads;
            blob = private_blob;
        }
        if (!blob) {
            spdlog::error("Private key not found in database.");
            return nullptr;
        }
        try {
            return decrypt_private_key(*blob, entropy);
        } catch (const std::exception& error) {
            spdlog::error("Failed to decrypt and load private key: {}", error.what());
            return nullptr;
        }
    }
    std::optional<std::string> fetch_public_key_pem() override { return read_public_key_pem().value; }
    KeyRowRead read_public_key_pem() override {
        std::lock_guard lock(mutex_);
        if (fail_key_reads) return {};
        return {true, public_pem};
    }
    bool save_keys(const std::string& pem, const std::string& blob) override {
        std::lock_guard lock(mutex_);
        if (fail_save_keys) {
            spdlog::error("Failed to save security keys to DB: disk I/O error");
            return false;
        }
        public_pem = pem;
        private_blob = blob;
        return true;
    }
    long long get_clock_offset() override {
        std::lock_guard lock(mutex_);
        if (fail_offset_read) throw std::runtime_error("database is locked");
        return clock_offset.value_or(0);
    }
    void save_clock_offset(long long seconds) override {
        std::lock_guard lock(mutex_);
        clock_offset = seconds;
    }

    void close() override { ++closes; }

private:
    std::mutex mutex_;
};

}  // namespace quorvane::test
