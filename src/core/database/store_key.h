#pragma once
// The store's encryption key, derived from the passphrase once per file salt.
// SQLCipher runs its key derivation (many thousand rounds) for every
// connection keyed with the passphrase; a connection keyed with the derived
// key and the file's salt skips it and reads the same file.

#include <mutex>
#include <optional>
#include <string>

namespace quorvane {

class StoreKey {
public:
    static constexpr std::size_t SALT_SIZE = 16;
    static constexpr std::size_t KEY_SIZE = 32;

    explicit StoreKey(std::string passphrase = {}) : passphrase_(std::move(passphrase)) {}

    const std::string& passphrase() const { return passphrase_; }
    bool empty() const { return passphrase_.empty(); }

    // The key text for a file that starts with `salt`: the raw key with that
    // salt, or, for a file too short to hold one (no salt), a fresh salt that
    // the new file takes. Derives only when the salt differs from the last
    // one seen. Thread-safe.
    std::string for_salt(std::optional<std::string> salt);

    // Once the raw form fails where the passphrase works (another derivation
    // than ours), every later connection uses the passphrase.
    void use_passphrase_only();
    bool passphrase_only() const;

    // The raw key text "x'<key><salt>'" (upper-case hex) for `salt`.
    static std::string raw_key_text(const std::string& passphrase, const std::string& salt);

private:
    const std::string passphrase_;
    mutable std::mutex mutex_;
    std::string salt_;
    std::string text_;
    bool passphrase_only_ = false;
};

}  // namespace quorvane
