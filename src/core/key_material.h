#pragma once
// The machine's Ed25519 key pair and the user-bound protection of its private half.
// Failures are logged here and passed on as KeyMaterialError.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

typedef struct evp_pkey_st EVP_PKEY;

namespace quorvane {

struct EvpPkeyFree {
    void operator()(EVP_PKEY* key) const;
};
using PrivateKey = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

class KeyMaterialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view DEFAULT_SECRET_DESCRIPTION = "Application Secure Key";

std::string dpapi_encrypt(std::string_view data, std::string_view entropy,
                          std::string_view description = DEFAULT_SECRET_DESCRIPTION);
std::string dpapi_decrypt(std::string_view blob, std::string_view entropy);

// (protected PKCS #8 PEM of a new private key, SubjectPublicKeyInfo PEM of its public key),
// protected with the machine's entropy secret.
std::pair<std::string, std::string> generate_key_pair();
PrivateKey decrypt_private_key(std::string_view blob);

// The same with an explicit entropy.
std::pair<std::string, std::string> generate_key_pair(std::string_view entropy);
PrivateKey decrypt_private_key(std::string_view blob, std::string_view entropy);

// SubjectPublicKeyInfo PEM of a key's public half.
std::string public_key_pem(const EVP_PKEY* key);
// Pure Ed25519 signature (64 bytes) of `message`.
std::string ed25519_sign(EVP_PKEY* key, std::string_view message);

}  // namespace quorvane
