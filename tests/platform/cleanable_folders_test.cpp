#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app_dir.h"
#include "platform/folder_tree.h"
#include "platform/recycle_bin.h"
#include "platform/windows_folders.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/simulated_user.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

bool is_under(const fs::path& path, const fs::path& root) {
    const auto rel = fs::path(path).lexically_normal().lexically_relative(root.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

TEST(WindowsFolders, MapFixedFoldersIntoTheSimulatedRootOnly) {
    test::SimulatedUser user;
    EXPECT_EQ(platform::windows_folder("C:\\Windows\\Temp"), user.root / "Windows" / "Temp");
    EXPECT_EQ(platform::windows_folder("c:\\Windows\\Minidump\\"), user.root / "Windows" / "Minidump");
    EXPECT_EQ(platform::windows_folder("D:\\$Recycle.Bin"), user.root / "drives" / "D" / "$Recycle.Bin");
    for (const char* bad : {"C:\\Windows\\..\\..\\etc", "C:Windows", "\\Windows\\Temp", "Windows", "", "C:\\a/../b"})
        EXPECT_FALSE(platform::windows_folder(bad)) << bad;

    EXPECT_EQ(platform::windows_path_text(user.temp), "C:\\Users\\user\\AppData\\Local\\Temp");
    EXPECT_EQ(platform::windows_path_text(user.drive('D') / "x"), "D:\\x");
    EXPECT_EQ(platform::windows_path_text("/elsewhere/x"), "/elsewhere/x");
    EXPECT_EQ(platform::drive_roots(), (std::vector<std::string>{"C:\\", "D:\\"}));

    for (const std::optional<std::string>& root :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/root")}) {
        test::ScopedEnv env({{"QRVN_SIM_ROOT", root}});
        EXPECT_FALSE(platform::windows_folder("C:\\Windows\\Temp"));
        EXPECT_TRUE(platform::drive_roots().empty());
    }
}

// Every TEMP value that must never be emptied. Each case is also handed to the
// deletion itself, which must refuse it on its own.
TEST(CleanableTemp, HostileValuesAreRefusedAndNothingIsDeleted) {
    test::TempDir outside;  // made first, so the host's temporary folder holds it
    test::SimulatedUser user;
    const auto own_store = user.appdata / "Halvenstrand" / "Quorvane" / "system.bin";
    const std::vector<fs::path> canaries{user.root / "keep.txt",
                                         user.profile / "Documents" / "keep.txt",
                                         user.temp / "keep.txt",
                                         user.windows / "keep.txt",
                                         own_store,
                                         outside / "keep.txt",
                                         user.drive('D') / "keep.txt",
                                         user.windows / "System32" / "drivers" / "keep.sys",
                                         user.profile / "Work" / ".ssh" / "id_ed25519",
                                         user.profile / "Mail" / ".gnupg" / "secring.gpg"};
    for (const auto& file : canaries) write_file(file, "canary");
    fs::create_directory_symlink(outside.path(), user.localappdata / "ToOutside");
    fs::create_directory_symlink("/", user.localappdata / "ToHostRoot");
    fs::create_directory_symlink(user.profile, user.localappdata / "ToProfile");

    struct Case {
        const char* what;
        std::optional<std::string> value;
        std::string reason = {};  // what the log says, for the refusals named there
    };
    const std::vector<Case> cases{
        {"unset", std::nullopt},
        {"empty", ""},
        {"relative", "AppData/Local/Temp"},
        {"the simulated root", user.root.string()},
        {"the simulated root with a trailing slash", user.root.string() + "/"},
        {"another drive's root", (user.root / "drives" / "D").string()},
        {"the folder of the other drives", (user.root / "drives").string()},
        {"the profile", user.profile.string()},
        {"the profile by a detour", (user.temp / ".." / ".." / "..").string()},
        {"the Users folder", (user.root / "Users").string()},
        {"Documents", (user.profile / "Documents").string()},
        {"LOCALAPPDATA", user.localappdata.string()},
        {"the Windows folder", user.windows.string()},
        {"the program's own folder", own_store.parent_path().string()},
        {"above the program's own folder", own_store.parent_path().parent_path().string()},
        {"outside the simulated root", outside.path().string()},
        {"a link to an outside folder", (user.localappdata / "ToOutside").string()},
        {"a folder below a link", (user.localappdata / "ToProfile" / "Documents").string()},
        {"the Windows system folder", (user.windows / "System32").string(), "the Windows system folder"},
        {"inside the Windows system folder", (user.windows / "System32" / "drivers").string(),
         "the Windows system folder"},
        {"the 32-bit system folder", (user.windows / "SysWOW64").string(), "the Windows system folder"},
        {"a folder holding the user's keys", (user.profile / "Work").string(), "the user's keys (.ssh)"},
        {"the user's keys themselves", (user.profile / "Work" / ".ssh").string(), "the user's keys (.ssh)"},
        {"a folder holding the user's other keys", (user.profile / "Mail").string(), "the user's keys (.gnupg)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        user.env().set("TEMP", c.value);
        user.env().set("TMP", std::nullopt);
        EXPECT_FALSE(platform::cleanable_user_temp_folder());
        if (!c.reason.empty()) {
            EXPECT_TRUE(log.contains("[warning] Cleaner: the temporary folder " + *c.value + " is not emptied: it ") &&
                        log.contains(c.reason))
                << log.text();
        }
        if (c.value && !c.value->empty()) {
            const fs::path target(*c.value);
            // Only hand the deletion what lies in this test's own folders.
            ASSERT_TRUE(target.is_relative() || is_under(target, user.root) || is_under(target, outside.path()));
            EXPECT_EQ(platform::clear_folder_tree(target), 0);
            EXPECT_EQ(platform::folder_tree_size(target), 0);
        }
        for (const auto& file : canaries) EXPECT_EQ(read_file(file), "canary") << file;
    }

    // A link to the host's root is refused by the lookup; never handed to a deletion.
    user.env().set("TEMP", (user.localappdata / "ToHostRoot").string());
    EXPECT_FALSE(platform::cleanable_user_temp_folder());
    EXPECT_FALSE(platform::is_cleanable_folder(user.localappdata / "ToHostRoot"));

    // Without a simulated root nothing is cleanable, not even a well-formed TEMP.
    user.env().set("TEMP", user.temp.string());
    EXPECT_EQ(platform::cleanable_user_temp_folder(), user.temp);
    user.env().set("TEMP", std::nullopt);
    user.env().set("TMP", user.temp.string());
    EXPECT_EQ(platform::cleanable_user_temp_folder(), user.temp);
    user.env().set("QRVN_SIM_ROOT", std::nullopt);
    EXPECT_FALSE(platform::cleanable_user_temp_folder());
    EXPECT_EQ(platform::clear_folder_tree(user.temp), 0);
    EXPECT_EQ(read_file(user.temp / "keep.txt"), "canary");
}

// The folder the running program was started from, whatever the simulated
// machine makes of it; only asked, never emptied.
TEST(CleanableTemp, TheProgramsInstallationFolderIsRefused) {
    const fs::path install = get_app_dir();
    test::LogCapture log;
    test::ScopedEnv env({{"QRVN_SIM_ROOT", install.parent_path().parent_path().string()}, {"TMP", std::nullopt}});
    // No other known folder may stand in for it.
    for (const char* name : {"USERPROFILE", "HOME", "APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "SystemRoot",
                             "windir", "ProgramData", "ProgramFiles", "PUBLIC"})
        env.set(name, std::nullopt);
    for (const auto& folder : {install, install.parent_path(), install / "platform"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(fs::is_directory(folder));
        env.set("TEMP", folder.string());
        EXPECT_FALSE(platform::is_cleanable_folder(folder));
        EXPECT_FALSE(platform::cleanable_user_temp_folder());
        EXPECT_TRUE(log.contains("Cleaner: the temporary folder " + folder.string() +
                                 " is not emptied: it is, holds or lies in the program's installation folder"))
            << log.text();
    }
    // A folder beside it is the program's no more than any other.
    EXPECT_TRUE(platform::is_cleanable_folder(install.parent_path() / "CMakeFiles"));
}

class FolderTree : public ::testing::Test {
protected:
    test::TempDir outside;
    test::SimulatedUser user;
    fs::path target = user.windows / "Temp";
};

// Files of 100, 200, 300 and 400 bytes (the last one read-only), a hard link, links
// to outside places and an empty subfolder.
TEST_F(FolderTree, SizesAndClearsOnlyWhatIsInsideAndNeverFollowsLinks) {
    write_file(outside / "canary.txt", "outside");
    write_file(target / "a.log", std::string(100, 'a'));
    write_file(target / "sub" / "b.tmp", std::string(200, 'b'));
    write_file(target / "sub" / "deeper" / "c.tmp", std::string(300, 'c'));
    write_file(target / "locked" / "readonly.dat", std::string(400, 'r'));
    fs::permissions(target / "locked" / "readonly.dat", fs::perms::owner_read | fs::perms::group_read);
    fs::create_hard_link(target / "sub" / "b.tmp", target / "b-again.tmp");
    fs::create_directory_symlink(outside.path(), target / "to-outside");
    fs::create_symlink(outside / "canary.txt", target / "sub" / "to-file");
    fs::create_directories(target / "empty");

    EXPECT_EQ(platform::folder_tree_size(target), 1000);
    EXPECT_EQ(platform::clear_folder_tree(target), 600);  // all but the read-only file

    EXPECT_TRUE(fs::is_directory(target));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(target)) left.push_back(e.path().lexically_relative(target));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"locked", "locked/readonly.dat"}));
    EXPECT_EQ(read_file(outside / "canary.txt"), "outside");
    EXPECT_EQ(platform::folder_tree_size(target), 400);
    EXPECT_EQ(platform::clear_folder_tree(target / "missing"), 0);
    EXPECT_EQ(platform::folder_tree_size(target / "missing"), 0);
}

// Deeper than the walk keeps folders open and longer than any path the system takes whole.
TEST_F(FolderTree, WalksTreesOfAnyDepth) {
    fs::create_directories(target);
    int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string name(60, 'd');
    constexpr int kDepth = 300;
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(::write(file, "xyz", 3), 3);
        ::close(file);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(fd);

    EXPECT_EQ(platform::folder_tree_size(target), 3 * kDepth);
    EXPECT_EQ(platform::clear_folder_tree(target), 3 * kDepth);
    EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(FolderTree, StopsOnlyBetweenTheFoldersOwnEntries) {
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 20; ++j) write_file(target / ("entry" + std::to_string(i)) / std::to_string(j), "12345");
    int asked = 0;
    const auto freed = platform::clear_folder_tree(target, [&] { return ++asked > 2; });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(freed, 2 * 20 * 5);
    int whole = 0;
    for (int i = 0; i < 6; ++i) {
        const auto entry = target / ("entry" + std::to_string(i));
        if (!fs::exists(entry)) continue;
        EXPECT_EQ(std::distance(fs::directory_iterator(entry), fs::directory_iterator()), 20) << entry;
        ++whole;
    }
    EXPECT_EQ(whole, 4);
}

// A folder bind-mounted at `at` for the life of the object; unmounted however
// the case ends, before the folders it joins are removed.
class BindMount {
public:
    BindMount(const fs::path& from, const fs::path& at) : at_(at) {
        fs::create_directories(at);
        if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0) mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~BindMount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string error_;
};

// A folder of the same file system mounted into the tree has the same device
// number as the tree: only its mount tells it apart.
TEST_F(FolderTree, AMountPointInsideIsNeitherMeasuredNorCleared) {
    write_file(outside / "mounted.dat", std::string(700, 'm'));
    write_file(outside / "deeper" / "mounted.dat", std::string(70, 'm'));
    write_file(target / "own.tmp", std::string(100, 'a'));
    write_file(target / "sub" / "own.tmp", std::string(20, 'b'));
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(outside.path().c_str(), &a), 0);
    ASSERT_EQ(::stat(target.c_str(), &b), 0);
    ASSERT_EQ(a.st_dev, b.st_dev) << "the case needs both folders on one file system";

    const BindMount mount(outside.path(), target / "sub" / "mounted");
    if (!mount.mounted()) GTEST_SKIP() << "a bind mount is not permitted here (" << mount.error() << ")";

    EXPECT_EQ(platform::folder_tree_size(target), 120);
    EXPECT_EQ(platform::clear_folder_tree(target), 120);
    const auto size_of = [](const fs::path& file) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        return ec ? -1 : static_cast<std::int64_t>(size);
    };
    EXPECT_EQ(size_of(target / "sub" / "mounted" / "mounted.dat"), 700);
    EXPECT_EQ(size_of(outside / "mounted.dat"), 700);
    EXPECT_EQ(size_of(outside / "deeper" / "mounted.dat"), 70);
    EXPECT_FALSE(fs::exists(target / "own.tmp"));
    EXPECT_FALSE(fs::exists(target / "sub" / "own.tmp"));
}

TEST(RecycleBins, EachDriveHasItsBinMeasuredAndEmptiedWithTheFlagsRecorded) {
    test::SimulatedUser user;
    write_file(user.root / "$Recycle.Bin" / "S-1-5-21" / "$R1.txt", std::string(1000, 'x'));
    write_file(user.root / "$Recycle.Bin" / "$R2.txt", std::string(24, 'x'));
    write_file(user.drive('D') / "$Recycle.Bin" / "$R3.txt", std::string(500, 'y'));
    fs::create_directories(user.drive('E'));  // a drive whose bin was never used

    const auto c = platform::query_recycle_bin("C:\\");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size, 1024);
    EXPECT_EQ(c->items, 2);
    EXPECT_EQ(platform::query_recycle_bin("d:")->size, 500);
    EXPECT_EQ(platform::query_recycle_bin(std::nullopt)->size, 1524);
    EXPECT_FALSE(platform::query_recycle_bin("F:\\"));
    EXPECT_FALSE(platform::query_recycle_bin("C:\\Windows"));

    using namespace platform;
    EXPECT_TRUE(empty_recycle_bin(std::nullopt, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND));
    EXPECT_EQ(query_recycle_bin(std::nullopt)->size, 0);
    EXPECT_TRUE(fs::is_directory(user.root / "$Recycle.Bin"));
    const auto log = nlohmann::json::parse(read_file(user.root / "recycle_bin.log"));
    EXPECT_EQ(log, (nlohmann::json{{"call", "empty"}, {"root", nullptr}, {"flags", 7}}));

    test::ScopedEnv no_machine({{"QRVN_SIM_ROOT", std::nullopt}});
    EXPECT_FALSE(query_recycle_bin(std::nullopt));
    EXPECT_FALSE(empty_recycle_bin(std::nullopt, 7));
}

}  // namespace
}  // namespace quorvane
