// The no-link walk under the log folder archive: the folder itself, what is
// listed below it, and the files opened again when they are read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_tree.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {
namespace fs = std::filesystem;
using Kind = platform::FolderTree::Kind;

std::string whole(const platform::TreeFile& file) {
    const auto opened = file.open();
    if (!opened) return "<not a file>";
    std::string bytes;
    char buffer[7];  // small pieces: the reads go on from where the last ended
    for (std::size_t n; (n = opened->read_at(bytes.size(), buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
}

std::vector<std::string> walked(const fs::path& root) {
    std::vector<std::string> seen;
    for (const auto& file : platform::FolderTree(root).regular_files())
        seen.push_back(file.relative_path + "=" + whole(file) + "/" + std::to_string(file.size));
    return seen;
}

TEST(FileTree, TheFolderItselfIsNeverTakenThroughALink) {
    TempDir dir;
    fs::create_directories(dir / "private");
    write_file(dir / "private" / "id_ed25519", "PRIVATE KEY");
    fs::create_directories(dir / "empty");
    fs::create_directory_symlink(dir / "private", dir / "linked");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    write_file(dir / "file", "x");
    const struct {
        const char* name;
        Kind kind;
        bool entries;
    } cases[] = {
        {"private", Kind::Folder, true}, {"empty", Kind::Folder, false},    {"linked", Kind::Link, false},
        {"dangling", Kind::Link, false}, {"file", Kind::NotAFolder, false}, {"missing", Kind::Missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::FolderTree tree(dir / c.name);
        EXPECT_EQ(tree.kind(), c.kind);
        EXPECT_EQ(tree.has_entries(), c.entries);
        if (c.kind != Kind::Folder) {
            EXPECT_TRUE(tree.regular_files().empty());
        }
    }
    EXPECT_EQ(platform::FolderTree(dir / "file" / "below").kind(), Kind::Missing);
}

TEST(FileTree, ListsRegularFilesOnlyAndReadsThemAgainWithoutFollowingALink) {
    TempDir dir;
    const fs::path root = dir / "logs";
    fs::create_directories(root / "sub" / "deeper");
    write_file(root / "a.log", "A line that is longer than one piece");
    write_file(root / "sub" / "deeper" / "c.log", "C");
    write_file(dir / "outside.txt", "SECRET");
    fs::create_symlink(dir / "outside.txt", root / "b_link.log");
    fs::create_directory_symlink(dir.path(), root / "sub" / "up");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);  // left out, never opened (it would block)
    EXPECT_EQ(walked(root),
              (std::vector<std::string>{"a.log=A line that is longer than one piece/36", "sub/deeper/c.log=C/1"}));

    // Between the listing and the reading: a file swapped for a link or a pipe gives
    // nothing, a folder on the way swapped for a link too, and a file that went is named.
    write_file(root / "z.log", "Z");
    const auto files = platform::FolderTree(root).regular_files();
    ASSERT_EQ(files.size(), 3u);
    fs::remove(root / "a.log");
    fs::create_symlink(dir / "outside.txt", root / "a.log");
    EXPECT_EQ(whole(files[0]), "<not a file>");
    fs::rename(root / "sub" / "deeper", dir / "deeper");
    fs::create_directory_symlink(dir / "deeper", root / "sub" / "deeper");
    EXPECT_EQ(whole(files[1]), "<not a file>");
    fs::remove(root / "z.log");
    ASSERT_EQ(::mkfifo((root / "z.log").c_str(), 0600), 0);
    EXPECT_EQ(whole(files[2]), "<not a file>");
    fs::remove(root / "z.log");
    try {
        whole(files[2]);
        ADD_FAILURE() << "no error for the vanished file";
    } catch (const platform::FileVanished& error) {
        EXPECT_NE(std::string(error.what()).find("z.log"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace quorvane::test
