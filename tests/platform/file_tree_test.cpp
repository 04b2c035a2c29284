// The no-link file walk under the log folder archive.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_tree.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> walked(const fs::path& root, const std::function<void(const platform::TreeFile&)>& also = {}) {
    std::vector<std::string> seen;
    platform::for_each_regular_file(root, [&](const platform::TreeFile& file) {
        seen.push_back(file.relative_path + "=" + file.bytes);
        if (also) also(file);
    });
    return seen;
}

TEST(FileTree, ReadsRegularFilesOnlyAndNamesAFileThatWentDuringTheWalk) {
    TempDir dir;
    const fs::path root = dir / "logs";
    fs::create_directories(root / "sub" / "deeper");
    write_file(root / "a.log", "A");
    write_file(root / "sub" / "deeper" / "c.log", "C");
    write_file(dir / "outside.txt", "SECRET");
    fs::create_symlink(dir / "outside.txt", root / "b_link.log");
    fs::create_directory_symlink(dir.path(), root / "sub" / "up");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);  // skipped, never opened (it would block)
    EXPECT_EQ(walked(root), (std::vector<std::string>{"a.log=A", "sub/deeper/c.log=C"}));

    write_file(root / "z.log", "Z");
    try {
        walked(root, [&](const platform::TreeFile& file) {
            if (file.relative_path == "a.log") fs::remove(root / "z.log");
        });
        ADD_FAILURE() << "no error for the vanished file";
    } catch (const platform::FileVanished& error) {
        EXPECT_NE(std::string(error.what()).find("z.log"), std::string::npos) << error.what();
    }
    EXPECT_THROW(walked(dir / "missing"), platform::FileVanished);
}

}  // namespace
}  // namespace quorvane::test
