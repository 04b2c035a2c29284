#include "core/database/store_key.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace quorvane {
namespace {

// SQLCipher 3's derivation: PBKDF2 with HMAC-SHA1, 64,000 rounds, 32 bytes.
constexpr int KDF_ROUNDS = 64000;

std::string upper_hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

}  // namespace

std::string StoreKey::raw_key_text(const std::string& passphrase, const std::string& salt) {
    std::string key(KEY_SIZE, '\0');
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          KDF_ROUNDS, EVP_sha1(), static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("the store key could not be derived");
    return "x'" + upper_hex(key) + upper_hex(salt) + "'";
}

std::string StoreKey::for_salt(std::optional<std::string> salt) {
    std::lock_guard lock(mutex_);
    if (passphrase_only_ || passphrase_.empty()) return passphrase_;
    if (!salt) {
        salt.emplace(SALT_SIZE, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(salt->data()), static_cast<int>(salt->size())) != 1)
            return passphrase_;
    }
    if (*salt != salt_ || text_.empty()) {
        text_ = raw_key_text(passphrase_, *salt);
        salt_ = *salt;
    }
    return text_;
}

void StoreKey::use_passphrase_only() {
    std::lock_guard lock(mutex_);
    passphrase_only_ = true;
}

bool StoreKey::passphrase_only() const {
    std::lock_guard lock(mutex_);
    return passphrase_only_;
}

}  // namespace quorvane
