// Protection of the private key for the current user, over each body: the
// entropy is the fingerprint-derived secret, 64 lower-case hexadecimal
// characters used as their ASCII bytes.

#include "contract.h"
#include "platform/secret_protector.h"

using namespace quorvane::contract;
using quorvane::platform::SecretProtector;

namespace {

const std::string kEntropy = "3f9a0c61d2b84e57a1c09f3e6b7d2a418c5e0f9b3a6d7c1e2f4b5a69788d0e1f";
const std::string kOtherEntropy = "3f9a0c61d2b84e57a1c09f3e6b7d2a418c5e0f9b3a6d7c1e2f4b5a69788d0e10";
constexpr char kDescription[] = "Application Secure Key";

}  // namespace

CONTRACT_CASE(SecretProtector, BlobOpensWithItsEntropyOnly) {
    ContractMachine machine;
    const SecretProtector protector(machine.scratch().path());
    const std::string pem = "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIA==\n-----END PRIVATE KEY-----\n";
    const std::string binary("\0\x01\xff\x80 bytes", 10);
    for (const std::string& data : {pem, binary}) {
        const auto blob = protector.protect(data, kEntropy, kDescription);
        REQUIRE(blob);
        CHECK(blob.data->find(data) == std::string::npos);
        const auto opened = protector.unprotect(*blob.data, kEntropy);
        CHECK_EQ(opened.data, std::optional<std::string>(data));
        for (const std::string& wrong : {kOtherEntropy, std::string()}) {
            const auto refused = protector.unprotect(*blob.data, wrong);
            CHECK(!refused);
            CHECK(!refused.error.empty());
        }
    }
}

CONTRACT_CASE(SecretProtector, EachBlobIsFreshAndADamagedOneIsRefused) {
    ContractMachine machine;
    const SecretProtector protector(machine.scratch().path());
    const auto first = protector.protect("secret", kEntropy, kDescription);
    const auto second = protector.protect("secret", kEntropy, kDescription);
    REQUIRE(first && second);
    CHECK(*first.data != *second.data);

    std::string flipped = *first.data;
    flipped[flipped.size() - 1] = static_cast<char>(flipped.back() ^ 0x01);
    const std::string cut = first.data->substr(0, first.data->size() / 2);
    for (const std::string& bad : {flipped, cut, std::string("not a blob"), std::string()}) {
        const auto refused = protector.unprotect(bad, kEntropy);
        CHECK(!refused);
        CHECK(!refused.error.empty());
    }
}

CONTRACT_CASE(SecretProtector, TheUsersProtectorOpensWhatItMade) {
    ContractMachine machine;
    const auto& protector = quorvane::platform::user_secret_protector();
    const auto blob = protector.protect("key material", kEntropy, kDescription);
    REQUIRE(blob);
    CHECK_EQ(protector.unprotect(*blob.data, kEntropy).data, std::optional<std::string>("key material"));
}
