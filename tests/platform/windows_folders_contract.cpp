// The Windows folders, the environment, the administrator check and the
// shell opener's refusals, over each body.

#include "contract.h"
#include "platform/environment.h"
#include "platform/shell_open.h"
#include "platform/user_rights.h"
#include "platform/windows_folders.h"

using namespace quorvane::contract;
using namespace quorvane::platform;

namespace {

// A path that windows_folder refuses becomes an empty fs::path, so the lists below can be built
// without unwrapping an optional for each entry.
fs::path folder_of(const std::string& windows_path) {
    const auto folder = windows_folder(windows_path);
    return folder ? *folder : fs::path();
}

// Takes the variable's text as it stands, without the check and mapping that folder_of applies; an
// unset variable gives an empty path.
fs::path from_environment(const std::string& name) {
    const auto value = environment_folder(name);
    return value ? fs::path(*value) : fs::path();
}

}  // namespace

CONTRACT_CASE(WindowsFolders, DrivePathsAreFoundAndWrittenBack) {
    ContractMachine machine;
    for (const char* path : {"C:\\Windows\\Temp", "C:\\Windows\\Minidump", "C:\\Users\\contract\\AppData\\Local"}) {
        const auto folder = windows_folder(path);
        REQUIRE(folder.has_value());
        CHECK_EQ(windows_path_text(*folder), std::string(path));
    }
    // Three changes are checked at once: the drive letter is raised to upper case, the "." part is
    // dropped and the trailing backslash goes.
    CHECK_EQ(windows_path_text(folder_of("c:\\Windows\\.\\Logs\\")), std::string("C:\\Windows\\Logs"));
    // One form per refusal: a ".." part, no drive, a drive without its root, forward slashes, a
    // digit as drive letter, and empty text.
    for (const char* refused : {"C:\\Windows\\..\\Users", "Windows\\Temp", "C:", "C:/Windows", "1:\\x", ""})
        CHECK(!windows_folder(refused));
    const auto roots = drive_roots();
    REQUIRE(!roots.empty());
    CHECK_EQ(roots.front(), std::string("C:\\"));
}

CONTRACT_CASE(WindowsFolders, KnownFoldersAndWhatHoldsThemAreNeverEmptied) {
    ContractMachine machine;
    const fs::path profile = from_environment("USERPROFILE");
    const fs::path roaming = from_environment("APPDATA");
    // Checked before the list is built: with an empty profile, profile / "AppData" would shrink to
    // the relative path "AppData", and its refusal would say nothing about the real folder.
    REQUIRE(!profile.empty() && !roaming.empty() && !from_environment("LOCALAPPDATA").empty());
    const std::vector<fs::path> refused = {
        folder_of("C:\\"),
        folder_of("C:\\Windows"),
        folder_of("C:\\Users"),
        folder_of("C:\\Users\\Public"),
        folder_of("C:\\Users\\someone-else"),
        folder_of("C:\\Users\\someone-else\\Documents"),
        folder_of("C:\\Program Files"),
        folder_of("C:\\ProgramData"),
        profile,
        profile / "AppData",
        profile / "Documents",
        roaming,
        from_environment("LOCALAPPDATA"),
        roaming / "Halvenstrand",
        roaming / "Halvenstrand" / "Quorvane",
        roaming / "Halvenstrand" / "Quorvane" / "logs",
        fs::path("relative\\Temp"),
    };
    // Collects the folders that were accepted against the rule, so the comparison with an empty
    // list carries their names.
    std::vector<std::string> allowed;
    for (const auto& folder : refused)
        if (is_cleanable_folder(folder)) allowed.push_back(folder.string());
    CHECK_EQ(allowed, std::vector<std::string>{});
    // A check that refused everything would pass the list above but fail here.
    for (const char* cleanable : {"C:\\Windows\\Temp", "C:\\Windows\\Minidump", "C:\\Windows\\Logs"})
        CHECK(is_cleanable_folder(folder_of(cleanable)));
    CHECK(is_cleanable_folder(from_environment("TEMP")));
    // Lies below APPDATA like some refused entries, so being under that folder is not in itself a
    // reason for refusal.
    CHECK(is_cleanable_folder(roaming / "Other Vendor" / "Cache"));
}

CONTRACT_CASE(WindowsFolders, TheUsersTemporaryFolderOnlyWhenItIsSafe) {
    ContractMachine machine;
    const auto temp = cleanable_user_temp_folder();
    REQUIRE(temp.has_value());
    // Compares the folders on disk and not their spelling, so two texts for one folder still
    // match.
    CHECK(fs::equivalent(*temp, from_environment("TEMP")));
    machine.set("TEMP", folder_of("C:\\Windows").string());
    CHECK(!cleanable_user_temp_folder());
    machine.set("TEMP", "relative\\Temp");
    CHECK(!cleanable_user_temp_folder());
    // With TEMP unset, TMP is the one that has to be used.
    machine.set("TEMP", std::nullopt);
    machine.set("TMP", folder_of("C:\\Windows\\Temp").string());
    CHECK_EQ(cleanable_user_temp_folder(), std::optional<fs::path>(folder_of("C:\\Windows\\Temp")));
}

CONTRACT_CASE(WindowsFolders, AFolderReachedThroughALinkIsNeverEmptied) {
    ContractMachine machine;
    const fs::path base = folder_of("C:\\Windows\\Temp") / unique_name("qrvn-links");
    fs::create_directories(base / "real" / "inner");
    if (!make_folder_link(base / "real", base / "link")) SKIP_CASE("this system makes no folder links");
    // The real path is accepted first, so the two refusals below come from the link, whether it
    // ends the path or sits in the middle.
    CHECK(is_cleanable_folder(base / "real" / "inner"));
    CHECK(!is_cleanable_folder(base / "link"));
    CHECK(!is_cleanable_folder(base / "link" / "inner"));
    // Removal errors land in ec instead of throwing, so cleaning up cannot fail the case.
    std::error_code ec;
    fs::remove(base / "link", ec);  // the link itself, before the tree
    fs::remove_all(base, ec);
}

CONTRACT_CASE(Environment, FoldersComeFromTheEnvironmentAndEmptyIsNone) {
    ContractMachine machine;
    // The bytes C3 A4 are one UTF-8 letter and must come back unchanged, as must the space. The
    // escape ends at "t" because that is no hex digit.
    machine.set("QRVN_CONTRACT_FOLDER", "C:\\Some Folder\\Ger\xC3\xA4te");
    CHECK_EQ(environment_folder("QRVN_CONTRACT_FOLDER"), std::optional<std::string>("C:\\Some Folder\\Ger\xC3\xA4te"));
    machine.set("QRVN_CONTRACT_FOLDER", std::nullopt);
    CHECK(!environment_folder("QRVN_CONTRACT_FOLDER"));
    machine.set("USERPROFILE", "C:\\Users\\first");
    machine.set("HOME", "C:\\home\\second");
    CHECK_EQ(user_home_folder(), std::optional<std::string>("C:\\Users\\first"));
    // USERPROFILE wins while both are set; HOME counts only once it is gone.
    machine.set("USERPROFILE", std::nullopt);
    CHECK_EQ(user_home_folder(), std::optional<std::string>("C:\\home\\second"));
}

CONTRACT_CASE(UserRights, AnAdministratorIsToldSo) {
    ContractMachine machine;
    machine.as_administrator();
    CHECK(is_user_admin());
}

CONTRACT_CASE(ShellOpen, EmptyTargetsAndOptionsAreRefused) {
    ContractMachine machine;
    // A leading dash is enough for refusal, even with a web address later in the text.
    CHECK(!open_with_default_handler(""));
    CHECK(!open_with_default_handler("--help"));
    CHECK(!open_with_default_handler("-x https://www.quorvane.example"));
}
