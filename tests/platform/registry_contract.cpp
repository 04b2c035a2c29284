// The registry as the General tab (the per-user Run value) and the Schedule
// tab (the installer's Uninstall entry) use it, over each body.

#include <cctype>

#include "contract.h"
#include "platform/registry.h"

using namespace quorvane::contract;
using namespace quorvane::platform;

namespace {

constexpr auto HKCU = RegistryHive::CurrentUser;
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

}  // namespace

CONTRACT_CASE(Registry, RunKeyOfAFreshProfileTakesAndGivesUpAValue) {
    ContractMachine machine;
    const std::string name = unique_name("Quorvane");
    const std::string command = "\"C:\\Program Files\\Quorvane\\Quorvane.exe\"";
    std::string error;
    auto key = RegistryKey::open(HKCU, kRun, RegistryAccess::AllAccess, &error);
    REQUIRE(key.has_value());
    CHECK(key->set_string(name, command, &error));
    CHECK_EQ(registry_get_value(HKCU, kRun, name), std::optional<std::string>(command));
    CHECK(key->set_string(name, "replaced", &error));
    CHECK_EQ(registry_get_value(HKCU, kRun, name), std::optional<std::string>("replaced"));
    CHECK(key->delete_value(name, &error));
    CHECK(!registry_get_value(HKCU, kRun, name));
    CHECK(key->delete_value(name, &error));
}

CONTRACT_CASE(Registry, OpeningAMissingKeyFailsAndCreatesNothing) {
    ContractMachine machine;
    const std::string key = "Software\\" + unique_name("QuorvaneContract");
    for (const auto access : {RegistryAccess::Read, RegistryAccess::AllAccess}) {
        std::string error;
        CHECK(!RegistryKey::open(HKCU, key, access, &error));
        CHECK(!error.empty());
    }
    CHECK(!RegistryKey::open(HKCU, key, RegistryAccess::Read));
    CHECK(!registry_get_value(HKCU, key, "Anything"));
    CHECK(registry_delete_value(HKCU, key, "Anything"));
}

CONTRACT_CASE(Registry, AKeyOpenedForReadingRefusesChanges) {
    ContractMachine machine;
    const std::string name = unique_name("Quorvane");
    REQUIRE(registry_set_value(HKCU, kRun, name, "kept"));
    auto key = RegistryKey::open(HKCU, kRun, RegistryAccess::Read);
    REQUIRE(key.has_value());
    std::string error;
    CHECK(!key->set_string(name, "changed", &error));
    CHECK(!error.empty());
    error.clear();
    CHECK(!key->delete_value(name, &error));
    CHECK(!error.empty());
    CHECK_EQ(registry_get_value(HKCU, kRun, name), std::optional<std::string>("kept"));
    CHECK(registry_delete_value(HKCU, kRun, name));
}

// The installer's entry: "{app id}_is1" with the installation folder.
CONTRACT_CASE(Registry, UninstallEntryGivesItsInstallLocationWhateverTheLetterCase) {
    ContractMachine machine;
    const std::string entry = kUninstall + unique_name("{6F1C2A4E-93B7-4D58-A0E2-7C5B19D3F842}") + "_is1";
    const std::string folder = "C:\\Program Files\\Quorvane\\";
    REQUIRE(registry_set_value(HKCU, entry, "InstallLocation", folder));
    CHECK_EQ(registry_get_value(HKCU, entry, "InstallLocation"), std::optional<std::string>(folder));
    std::string lowered = entry;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CHECK_EQ(registry_get_value(HKCU, lowered, "installlocation"), std::optional<std::string>(folder));
    CHECK(RegistryKey::open(HKCU, entry, RegistryAccess::Read).has_value());
    CHECK(!registry_get_value(HKCU, entry, "DisplayName"));
    CHECK(registry_delete_value(HKCU, entry, "InstallLocation"));
    CHECK(!registry_get_value(HKCU, entry, "InstallLocation"));
}

CONTRACT_CASE(Registry, KeyPathsTakeEitherSlashAndIgnoreOuterSeparators) {
    ContractMachine machine;
    const std::string stem = unique_name("QuorvaneContract");
    REQUIRE(registry_set_value(HKCU, "\\Software/" + stem + "/Inner\\", "Value", "text with \xC3\xA9"));
    CHECK_EQ(registry_get_value(HKCU, "Software\\" + stem + "\\Inner", "Value"),
             std::optional<std::string>("text with \xC3\xA9"));
    CHECK(RegistryKey::open(HKCU, "Software/" + stem + "/Inner", RegistryAccess::AllAccess).has_value());
}
