#include "core/key_material.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <spdlog/spdlog.h>

#include "core/machine_identity.h"
#include "platform/secret_protector.h"

namespace quorvane {
namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

std::string openssl_error(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + ": " + text;
}

// Refuses a pass phrase instead of asking for one on the terminal.
int no_pass_phrase(char*, int, int, void*) { return 0; }

std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// Ed25519 PKCS #8 straight from its raw 32 bytes: the general decoder costs about
// a millisecond, and every signed request loads the key afresh.
PrivateKey load_ed25519_pkcs8(BIO* bio) {
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        PEM_read_bio_PKCS8_PRIV_KEY_INFO(bio, nullptr, &no_pass_phrase, nullptr), &PKCS8_PRIV_KEY_INFO_free);
    if (!info) return nullptr;
    const ASN1_OBJECT* algorithm = nullptr;
    const unsigned char* data = nullptr;
    int size = 0;
    if (PKCS8_pkey_get0(&algorithm, &data, &size, nullptr, info.get()) != 1 || OBJ_obj2nid(algorithm) != NID_ED25519)
        return nullptr;
    // The private key is an OCTET STRING of 32 bytes: 04 20 <key>.
    if (size != 34 || data[0] != 0x04 || data[1] != 0x20) return nullptr;
    return PrivateKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, data + 2, 32));
}

}  // namespace

void EvpPkeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::string dpapi_encrypt(std::string_view data, std::string_view entropy, std::string_view description) {
    auto result = platform::user_secret_protector().protect(data, entropy, description);
    if (!result) {
        spdlog::error("DPAPI encryption failed: {}", result.error);
        throw KeyMaterialError(result.error);
    }
    return std::move(*result.data);
}

std::string dpapi_decrypt(std::string_view blob, std::string_view entropy) {
    auto result = platform::user_secret_protector().unprotect(blob, entropy);
    if (!result) {
        spdlog::error("DPAPI decryption failed: {}", result.error);
        throw KeyMaterialError(result.error);
    }
    return std::move(*result.data);
}

std::string public_key_pem(const EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), const_cast<EVP_PKEY*>(key)) != 1)
        throw KeyMaterialError(openssl_error("cannot write the public key"));
    return bio_text(bio.get());
}

std::string ed25519_sign(EVP_PKEY* key, std::string_view message) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(64, '\0');
    size_t size = signature.size();
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        throw KeyMaterialError(openssl_error("signing failed"));
    signature.resize(size);
    return signature;
}

std::pair<std::string, std::string> generate_key_pair(std::string_view entropy) {
    try {
        PrivateKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
        if (!key) throw KeyMaterialError(openssl_error("cannot generate an Ed25519 key"));
        Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
        if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
            throw KeyMaterialError(openssl_error("cannot write the private key"));
        std::string private_pem = bio_text(bio.get());
        BIO_reset(bio.get());
        std::string blob;
        try {
            blob = dpapi_encrypt(private_pem, entropy);
        } catch (...) {
            OPENSSL_cleanse(private_pem.data(), private_pem.size());
            throw;
        }
        OPENSSL_cleanse(private_pem.data(), private_pem.size());
        return {std::move(blob), public_key_pem(key.get())};
    } catch (const std::exception& error) {
        spdlog::error("Silent key generation failed: {}", error.what());
        throw;
    }
}

PrivateKey decrypt_private_key(std::string_view blob, std::string_view entropy) {
    try {
        std::string pem = dpapi_decrypt(blob, entropy);
        Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
        PrivateKey key = bio ? load_ed25519_pkcs8(bio.get()) : nullptr;
        if (!key && bio) {
            ERR_clear_error();
            BIO_reset(bio.get());
            key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, &no_pass_phrase, nullptr));
        }
        OPENSSL_cleanse(pem.data(), pem.size());
        if (!key) throw KeyMaterialError(openssl_error("not a PEM private key"));
        return key;
    } catch (const std::exception& error) {
        spdlog::error("Private key decryption/loading failed: {}", error.what());
        throw;
    }
}

std::pair<std::string, std::string> generate_key_pair() { return generate_key_pair(RAW_ENTROPY()); }

PrivateKey decrypt_private_key(std::string_view blob) { return decrypt_private_key(blob, RAW_ENTROPY()); }

}  // namespace quorvane
