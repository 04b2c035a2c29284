#include "core/key_material.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "support/log_capture.h"

namespace quorvane {
namespace {

using test::LogCapture;

const std::string ENTROPY(64, 'e');

TEST(KeyMaterial, KeyPairRoundTripsAndSigns) {
    auto [blob, public_pem] = generate_key_pair(ENTROPY);
    EXPECT_EQ(public_pem.rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
    EXPECT_EQ(blob.find("PRIVATE KEY"), std::string::npos);

    PrivateKey key = decrypt_private_key(blob, ENTROPY);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_get_id(key.get()), EVP_PKEY_ED25519);
    EXPECT_EQ(public_key_pem(key.get()), public_pem);

    const std::string signature = ed25519_sign(key.get(), "message");
    ASSERT_EQ(signature.size(), 64u);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    ASSERT_EQ(EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()), 1);
    EXPECT_EQ(EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), 64,
                               reinterpret_cast<const unsigned char*>("message"), 7),
              1);

    auto [other_blob, other_pem] = generate_key_pair(ENTROPY);
    EXPECT_NE(other_pem, public_pem);
}

TEST(KeyMaterial, WrongEntropyLogsBothLinesInOrder) {
    auto [blob, public_pem] = generate_key_pair(ENTROPY);
    LogCapture log;
    EXPECT_THROW(decrypt_private_key(blob, std::string(64, 'x')), KeyMaterialError);
    const std::string text = log.text();
    const auto dpapi = text.find("[error] DPAPI decryption failed: ");
    const auto loading = text.find("[error] Private key decryption/loading failed: ");
    ASSERT_NE(dpapi, std::string::npos) << text;
    ASSERT_NE(loading, std::string::npos) << text;
    EXPECT_LT(dpapi, loading);
}

TEST(KeyMaterial, ProtectedBytesThatAreNoKeyFailToLoad) {
    const std::string blob = dpapi_encrypt("not a pem", ENTROPY);
    EXPECT_EQ(dpapi_decrypt(blob, ENTROPY), "not a pem");
    LogCapture log;
    EXPECT_THROW(decrypt_private_key(blob, ENTROPY), KeyMaterialError);
    EXPECT_NE(log.text().find("Private key decryption/loading failed: "), std::string::npos);
    EXPECT_EQ(log.count("DPAPI"), 0);
}

}  // namespace
}  // namespace quorvane
