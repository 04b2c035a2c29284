#include "platform/private_temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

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

}  // namespace
}  // namespace quorvane::platform
