#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "support/temp_dir.h"

using namespace quorvane::platform;
using quorvane::test::TempDir;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("QRVN_SIM_ROOT", root.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("QRVN_SIM_ROOT"); }
    TempDir root;
};

constexpr auto HKLM = RegistryHive::LocalMachine;

}  // namespace

TEST_F(RegistryTest, ReadsValuesIgnoringLetterCase) {
    quorvane::test::write_file(root / "registry.json",
                               R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\Microsoft\\Cryptography": {"MachineGuid": "abc"},
                                  "SOFTWARE\\Numbers": {"Count": 7, "Odd": [1]}}})");
    EXPECT_EQ(registry_get_value(HKLM, "software\\microsoft\\cryptography", "machineguid"), "abc");
    EXPECT_EQ(registry_get_value(HKLM, "SOFTWARE\\Numbers", "Count"), "7");
    EXPECT_FALSE(registry_get_value(HKLM, "SOFTWARE\\Numbers", "Odd"));
    EXPECT_FALSE(registry_get_value(HKLM, "SOFTWARE\\Numbers", "Missing"));
    EXPECT_FALSE(registry_get_value(RegistryHive::CurrentUser, "SOFTWARE\\Numbers", "Count"));
}

TEST_F(RegistryTest, MissingOrBrokenFileReadsNothingAndIsNotOverwritten) {
    EXPECT_FALSE(registry_get_value(HKLM, "SOFTWARE\\X", "Y"));
    quorvane::test::write_file(root / "registry.json", "{not json");
    EXPECT_FALSE(registry_get_value(HKLM, "SOFTWARE\\X", "Y"));
    EXPECT_FALSE(registry_set_value(HKLM, "SOFTWARE\\X", "Y", "z"));
    EXPECT_EQ(quorvane::test::read_file(root / "registry.json"), "{not json");
}

TEST_F(RegistryTest, WritesAndDeletesValues) {
    ASSERT_TRUE(registry_set_value(HKLM, "SOFTWARE\\X", "Y", "one"));
    ASSERT_TRUE(registry_set_value(HKLM, "software\\x", "y", "two"));
    EXPECT_EQ(registry_get_value(HKLM, "SOFTWARE\\X", "Y"), "two");
    EXPECT_TRUE(registry_delete_value(HKLM, "SOFTWARE\\X", "y"));
    EXPECT_FALSE(registry_get_value(HKLM, "SOFTWARE\\X", "Y"));
    EXPECT_TRUE(registry_delete_value(HKLM, "SOFTWARE\\Never", "There"));
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([i] {
            for (int j = 0; j < 10; ++j) {
                // Named number: g++ 12 warns falsely (-Wrestrict) on "literal" + std::to_string(...).
                const std::string number = std::to_string(i * 10 + j);
                registry_set_value(HKLM, "SOFTWARE\\Many", "v" + number, std::to_string(j));
            }
        });
    for (auto& t : writers) t.join();
    for (int k = 0; k < 80; ++k) {
        const std::string number = std::to_string(k);
        EXPECT_EQ(registry_get_value(HKLM, "SOFTWARE\\Many", "v" + number), std::to_string(k % 10));
    }
}

TEST(RegistryWithoutRoot, ReadsAndWritesNothing) {
    ::unsetenv("QRVN_SIM_ROOT");
    EXPECT_FALSE(registry_file());
    EXPECT_FALSE(registry_get_value(HKLM, "SOFTWARE\\X", "Y"));
    EXPECT_FALSE(registry_set_value(HKLM, "SOFTWARE\\X", "Y", "z"));
}

TEST_F(RegistryTest, KeysAreOpenedNeverCreatedAndADeniedKeyRefusesWriting) {
    constexpr auto HKCU = RegistryHive::CurrentUser;
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::string error;
    // A root without a registry file holds a fresh profile's Run key.
    auto key = RegistryKey::open(HKCU, run, RegistryAccess::AllAccess, &error);
    ASSERT_TRUE(key) << error;
    ASSERT_TRUE(key->set_string("App", "\"/opt/app\"", &error)) << error;
    EXPECT_EQ(registry_get_value(HKCU, run, "app"), "\"/opt/app\"");
    EXPECT_TRUE(key->delete_value("App", &error));
    EXPECT_TRUE(key->delete_value("App", &error)) << "a missing value counts as deleted";

    EXPECT_FALSE(RegistryKey::open(HKCU, "Software\\Nowhere", RegistryAccess::AllAccess, &error));
    EXPECT_EQ(error, "The system cannot find the file specified.");
    EXPECT_FALSE(registry_get_value(HKCU, "Software\\Nowhere", "x"));

    const std::string locked =
        R"({"HKEY_CURRENT_USER": {"Software\\Microsoft\\Windows\\CurrentVersion\\Run": {"A": "1"}},
        "knobs": {"access_denied": ["hkey_current_user\\software\\microsoft\\windows\\currentversion\\run"]}})";
    quorvane::test::write_file(root / "registry.json", locked);
    EXPECT_FALSE(RegistryKey::open(HKCU, run, RegistryAccess::AllAccess, &error));
    EXPECT_EQ(error, "Access is denied.");
    auto reader = RegistryKey::open(HKCU, run, RegistryAccess::Read, &error);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->set_string("B", "2", &error));
    EXPECT_EQ(quorvane::test::read_file(root / "registry.json"), locked);
}
