#include "platform/private_temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quorvane::platform {
namespace {

namespace fs = std::filesystem;

TEST(PrivateTempFolder, OwnerOnlyFolderGoesWithItsOwnerAndEverythingInIt) {
    test::TempDir parent;
    fs::path kept;
    {
        auto folder = PrivateTempFolder::create("work_", parent.path());
        ASSERT_TRUE(folder);
        kept = folder->path();
        EXPECT_TRUE(kept.is_absolute());
        EXPECT_EQ(kept.parent_path(), fs::absolute(parent.path()));
        EXPECT_TRUE(kept.filename().string().starts_with("work_"));
        struct stat st {};
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        fs::create_directories(*folder / "a" / "b");
        std::ofstream(*folder / "a" / "b" / "file.inf") << "x";
        fs::permissions(*folder / "a" / "b" / "file.inf", fs::perms::owner_read);

        // A second folder with the same prefix is a different one.
        auto other = PrivateTempFolder::create("work_", parent.path());
        ASSERT_TRUE(other);
        EXPECT_NE(other->path(), kept);

        // Moving hands the folder over: only the new owner removes it.
        PrivateTempFolder moved = std::move(*folder);
        folder.reset();
        EXPECT_TRUE(fs::exists(kept / "a" / "b" / "file.inf"));
        EXPECT_EQ(moved.path(), kept);
    }
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(PrivateTempFolder, RemoveNowAndAMissingParentIsAnError) {
    test::TempDir parent;
    auto folder = PrivateTempFolder::create("now_", parent.path());
    ASSERT_TRUE(folder);
    const fs::path path = folder->path();
    EXPECT_TRUE(folder->remove());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(folder->remove());  // nothing left to do

    std::string error;
    EXPECT_FALSE(PrivateTempFolder::create("x_", parent.path() / "missing", &error));
    EXPECT_NE(error.find((parent.path() / "missing").string()), std::string::npos) << error;
}

// When the file system says a new entry made now was changed.
std::chrono::system_clock::time_point change_time_of_a_new_file(const fs::path& folder) {
    const auto probe = folder / "probe";
    std::ofstream(probe) << "x";
    struct stat st {};
    EXPECT_EQ(::stat(probe.c_str(), &st), 0);
    fs::remove(probe);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
}

// The file system's clock, once it has passed `after`.
std::chrono::system_clock::time_point change_time_after(const fs::path& folder,
                                                        std::chrono::system_clock::time_point after) {
    for (;;) {
        const auto now = change_time_of_a_new_file(folder);
        if (now > after) return now;
    }
}

// Folders in the system's temporary folder carry the program's own prefix; a
// start removes only those of its kind that earlier runs left behind.
TEST(PrivateTempFolder, AStartRemovesOnlyWhatEarlierRunsOfThisProgramLeft) {
    test::TempDir temp;
    test::TempDir outside;
    test::ScopedEnv env({{"TEMP", temp.path().string()}, {"TMP", std::nullopt}});
    const std::string own = PrivateTempFolder::program_prefix();
    ASSERT_EQ(own, "test_platform.");
    std::ofstream(outside / "keep.txt") << "outside";

    // A run killed midway leaves its folder as it was: files, a read-only one, a
    // link out and a subfolder.
    fs::path killed;
    {
        auto folder = PrivateTempFolder::create("_driver_restore_");
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->path().parent_path(), fs::absolute(temp.path()));
        EXPECT_TRUE(folder->path().filename().string().starts_with(own + "_driver_restore_"));
        fs::create_directories(*folder / "pkg" / "deep");
        std::ofstream(*folder / "pkg" / "deep" / "driver.inf") << "x";
        std::ofstream(*folder / "readonly.cat") << "x";
        fs::permissions(*folder / "readonly.cat", fs::perms::owner_read);
        fs::create_directory_symlink(outside.path(), *folder / "out");
        killed = folder->release();
    }
    // Things of its name that are not its folders, or not this user's, stay.
    struct Kept {
        const char* what;
        std::string name;
        std::function<void(const fs::path&)> make;
    };
    std::vector<Kept> kept{
        {"a file", own + "file", [](const fs::path& p) { std::ofstream(p) << "x"; }},
        {"a link to a folder", own + "link",
         [&](const fs::path& p) { fs::create_directory_symlink(outside.path(), p); }},
        {"another program's folder", "other." + std::string("work_abc"),
         [](const fs::path& p) { fs::create_directory(p); }},
        {"a folder without the separator", own.substr(0, own.size() - 1) + "x",
         [](const fs::path& p) { fs::create_directory(p); }},
    };
    if (::geteuid() == 0)
        kept.push_back({"another user's folder", own + "theirs", [](const fs::path& p) {
                            fs::create_directory(p);
                            ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
                        }});
    for (const auto& k : kept) k.make(temp / k.name);

    // What changed after the moment the sweep is told belongs to a run that is still going.
    const auto started = change_time_after(temp.path(), change_time_of_a_new_file(temp.path()));
    change_time_after(temp.path(), started);
    auto running = PrivateTempFolder::create("_drv_bkp_");
    ASSERT_TRUE(running);

    EXPECT_EQ(PrivateTempFolder::remove_stale(started), 1u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(killed)));
    EXPECT_TRUE(fs::is_directory(running->path()));
    for (const auto& k : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(temp / k.name))) << k.what;
    EXPECT_TRUE(fs::is_regular_file(outside / "keep.txt"));

    // Unless told, the moment is this process's start, which came before all of these.
    EXPECT_EQ(PrivateTempFolder::remove_stale(), 0u);
    EXPECT_TRUE(fs::is_directory(running->path()));
}

// This program started anew after a run was killed: the new process removes the
// folder the dead one left, as its start is later than the folder's last change.
TEST(PrivateTempFolder, ANewStartOfTheProgramRemovesWhatAKilledRunLeft) {
    if (std::getenv("QRVN_TEST_NEW_START")) {  // the new start
        EXPECT_EQ(PrivateTempFolder::remove_stale(), 1u);
        return;
    }
    test::TempDir temp;
    test::ScopedEnv env({{"TEMP", temp.path().string()}, {"TMP", std::nullopt}});
    auto folder = PrivateTempFolder::create("quorvane-update-");
    ASSERT_TRUE(folder);
    std::ofstream(*folder / "update_installer.exe") << "x";
    const fs::path left = folder->release();
    // A process's start is known to the clock tick: the new one must come a tick after.
    struct stat st {};
    ASSERT_EQ(::stat(left.c_str(), &st), 0);
    const auto tick = std::chrono::nanoseconds(1'000'000'000LL / ::sysconf(_SC_CLK_TCK));
    change_time_after(
        temp.path(),
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec) + 2 * tick)));

    const auto self = fs::read_symlink("/proc/self/exe").string();
    const auto result =
        test::run_child({self, "--gtest_filter=PrivateTempFolder.ANewStartOfTheProgramRemovesWhatAKilledRunLeft"},
                        {{"QRVN_TEST_NEW_START", "1"}});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_FALSE(fs::exists(left));
}

}  // namespace
}  // namespace quorvane::platform
