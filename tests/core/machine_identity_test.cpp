#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <regex>
#include <sstream>

#include "base/digest.h"
#include "core/machine_identity.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

const std::regex kHex64("^[0-9a-f]{64}$");

// A machine on disk: registry in a simulated root, /proc and /sys under a host root.
class Machine {
public:
    Machine() {
        put("/proc/sys/kernel/ostype", "Linux");
        put("/proc/sys/kernel/hostname", "bench-pc");
        put("/proc/sys/kernel/osrelease", "6.1.0");
        put("/proc/sys/kernel/version", "#1 SMP");
        put("/proc/sys/kernel/arch", "x86_64");
    }
    void put(const std::string& absolute, const std::string& text) {
        const fs::path path = host.path() / absolute.substr(1);
        fs::create_directories(path.parent_path());
        write_file(path, text);
    }
    void registry(const std::string& guid, const std::string& device_id) {
        write_file(sim / "registry.json",
                   R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\Microsoft\\Cryptography": {"MachineGuid": ")" + guid +
                       R"("}, "SOFTWARE\\Microsoft\\SQMClient": {"MachineId": ")" + device_id + R"("}}})");
    }
    // fingerprint, machine guid, device id, uuid, cpu id, RAW_UUID, RAW_ENTROPY
    std::vector<std::string> probe() const {
        const auto result = run_child({helper_path("identity_probe")}, {{"QRVN_HOST_ROOT", host.path().string()},
                                                                        {"QRVN_SIM_ROOT", sim.path().string()}});
        EXPECT_EQ(result.exit_code, 0) << result.err;
        std::vector<std::string> lines;
        std::istringstream in(result.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_EQ(lines.size(), 7u);
        lines.resize(7);
        return lines;
    }
    TempDir host, sim;
};

}  // namespace

TEST(MachineIdentity, FingerprintIsTheDigestOfTheKeptIdsWithOsAndArchitecture) {
    Machine m;
    m.registry(" GUID-1 ", "DEV-9");
    m.put("/sys/class/dmi/id/product_uuid", "UUID-2\n");
    const auto out = m.probe();
    EXPECT_EQ(out[1], "GUID-1");
    EXPECT_EQ(out[2], "DEV-9");
    EXPECT_EQ(out[3], "UUID-2");
    // The processor id is the processor's own, whatever /proc lists.
    const std::string cpu = out[4].empty() ? std::string() : "-" + out[4];
    EXPECT_EQ(out[0], sha256_hex("GUID-1-UUID-2-DEV-9" + cpu + "-Linux-x86_64"));
    EXPECT_EQ(out[5], sha256_hex(out[0] + ":quorvane.db.passkey1"));
    EXPECT_EQ(out[6], sha256_hex(out[0] + ":qrvn.dpapi.v1"));
    EXPECT_NE(out[5], out[6]);
}

TEST(MachineIdentity, PlaceholdersCountAsMissingAndAllMissingFallsBackToPlatformText) {
    Machine m;
    m.registry("GUID-1", "unknown");
    const auto with_placeholder = m.probe()[0];
    m.registry("GUID-1", "");
    EXPECT_EQ(m.probe()[0], with_placeholder);

    m.registry("None", "N/A");
    m.put("/sys/class/dmi/id/product_uuid", "UNKNOWN");
    const auto out = m.probe();
    EXPECT_TRUE(std::regex_match(out[0], kHex64));
    // Only the processor id is left, where the processor gives one.
    EXPECT_EQ(out[0], out[4].empty() ? sha256_hex("Linux-bench-pc-6.1.0-#1 SMP-x86_64-Linux-x86_64")
                                     : sha256_hex(out[4] + "-Linux-x86_64"));
}

// Another kernel lists other CPU flags; the store's passphrase must not move.
TEST(MachineIdentity, AKernelThatListsOtherCpuFlagsKeepsTheKeys) {
    Machine m;
    m.registry("GUID-1", "DEV-9");
    const std::string block =
        "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n";
    m.put("/proc/cpuinfo", block + "flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr sse sse2 ht\n");
    const auto before = m.probe();
    m.put("/proc/cpuinfo", block + "flags\t\t: fpu de tsc msr pae cx8 sep sse sse2\n");
    const auto after = m.probe();
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[5], before[5]);
    EXPECT_EQ(after[6], before[6]);
}

TEST(MachineIdentity, InjectedIdChangesTheFingerprint) {
    Machine m;
    m.registry("GUID-1", "DEV-9");
    const auto first = m.probe();
    m.registry("GUID-2", "DEV-9");
    const auto second = m.probe();
    EXPECT_NE(first[0], second[0]);
    EXPECT_NE(first[5], second[5]);
}

TEST(MachineIdentity, HostMachineIdStandsInForAMissingRegistryValue) {
    Machine m;
    m.put("/etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    EXPECT_EQ(m.probe()[1], "3d1219c7-c4c5-404a-aa1f-6d2a48adfda4");
}

TEST(MachineIdentity, StableWithinAProcessAndSecretsDifferByLabel) {
    const std::string& first = generate_hardware_fingerprint();
    EXPECT_TRUE(std::regex_match(first, kHex64));
    EXPECT_EQ(&first, &generate_hardware_fingerprint());
    EXPECT_EQ(derive_secret("label"), derive_secret("label"));
    EXPECT_NE(derive_secret("label"), derive_secret("label2"));
    EXPECT_TRUE(std::regex_match(derive_secret("x"), kHex64));
    EXPECT_EQ(RAW_UUID(), derive_secret("quorvane.db.passkey1"));
}

namespace {

struct Signer {
    Signer() {
        EVP_PKEY* raw = nullptr;
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &raw);
        EVP_PKEY_CTX_free(ctx);
        key.reset(raw);
        unsigned char pub[32];
        std::size_t len = sizeof pub;
        EVP_PKEY_get_raw_public_key(key.get(), pub, &len);
        public_hex = to_hex(std::string_view(reinterpret_cast<char*>(pub), len));
    }
    std::string sign(const std::string& data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
        unsigned char sig[64];
        std::size_t len = sizeof sig;
        EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        return std::string(reinterpret_cast<char*>(sig), len);
    }
    struct Free {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    std::unique_ptr<EVP_PKEY, Free> key;
    std::string public_hex;
};

}  // namespace

TEST(VerifyExeIntegrity, AcceptsOnlyTheSignedBytesWithTheRightKey) {
    TempDir dir;
    Signer signer, other;
    const std::string content = std::string("MZ\x90\0program bytes", 18);
    const auto exe = (dir / "notifier.exe").string(), sig = exe + ".sig";
    write_file(exe, content);
    write_file(sig, signer.sign(content));
    EXPECT_TRUE(verify_exe_integrity(exe, sig, signer.public_hex));
    EXPECT_TRUE(verify_exe_integrity(exe, sig, [&] {
        std::string upper = signer.public_hex;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }()));

    struct Case {
        const char* what;
        std::function<void()> change;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"other key", [] {}, other.public_hex},
        {"key of 62 hex digits", [] {}, signer.public_hex.substr(0, 62)},
        {"key not hex", [] {}, std::string(64, 'g')},
        {"one byte of the program changed", [&] { write_file(exe, "MZ\x91" + content.substr(3)); }, signer.public_hex},
        {"signature of 63 bytes", [&] { write_file(sig, signer.sign(content).substr(0, 63)); }, signer.public_hex},
        {"signature missing", [&] { fs::remove(sig); }, signer.public_hex},
        {"signature is a folder",
         [&] {
             fs::remove(sig);
             fs::create_directory(sig);
         },
         signer.public_hex},
        {"program missing", [&] { fs::remove(exe); }, signer.public_hex},
    };
    for (const auto& c : cases) {
        fs::remove_all(exe);
        fs::remove_all(sig);
        write_file(exe, content);
        write_file(sig, signer.sign(content));
        c.change();
        EXPECT_FALSE(verify_exe_integrity(exe, sig, c.key)) << c.what;
    }
}
