// The cleaner's measuring and emptying of folder trees, over each body.

#include <fstream>

#include "contract.h"
#include "platform/environment.h"
#include "platform/folder_tree.h"
#include "platform/windows_folders.h"

using namespace quorvane::contract;
using namespace quorvane::platform;

namespace {

// The temporary stream closes at the end of the statement, so the full size is on disk before
// anything measures it.
void write_bytes(const fs::path& file, std::size_t count) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(count, 'q');
}

// A tree below C:\Windows\Temp, the cleaner's own kind of folder; gone with the object.
class Tree {
public:
    // Cases create the ContractMachine first, so the simulated root is set before this path is
    // looked up, and the tree is destroyed before the machine. The sizes 10, 200 and 3000 make a
    // total show which files were counted.
    Tree() : root_(*windows_folder("C:\\Windows\\Temp") / unique_name("qrvn-tree")) {
        write_bytes(root_ / "a.tmp", 10);
        write_bytes(root_ / "sub" / "b.tmp", 200);
        write_bytes(root_ / "sub" / "deeper" / "c.log", 3000);
        fs::create_directories(root_ / "empty");
    }
    // Links go first, by name, so that remove_all meets only the tree's own files and folders.
    // Errors land in ec, since the names are often absent and a destructor must not throw.
    ~Tree() {
        std::error_code ec;
        for (const char* link : {"link", "outside-link"}) fs::remove(root_ / link, ec);
        fs::remove_all(root_, ec);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

}  // namespace

CONTRACT_CASE(FolderTree, SizeCountsEachFileOnce) {
    ContractMachine machine;
    const Tree tree;
    CHECK_EQ(folder_tree_size(tree.root()), std::int64_t{3210});
    // A second name of a file inside the tree adds nothing.
    fs::create_hard_link(tree.root() / "sub" / "b.tmp", tree.root() / "b-again.tmp");
    CHECK_EQ(folder_tree_size(tree.root()), std::int64_t{3210});
    // 200 + 3000, without the 10 bytes of a.tmp above it.
    CHECK_EQ(folder_tree_size(tree.root() / "sub"), std::int64_t{3200});
    CHECK_EQ(folder_tree_size(tree.root() / "missing"), std::int64_t{0});
    // A stop that is already requested gives 0, not a partial sum.
    CHECK_EQ(folder_tree_size(tree.root(), [] { return true; }), std::int64_t{0});
}

CONTRACT_CASE(FolderTree, ClearingEmptiesTheTreeKeepsTheFolderAndCountsWhatWent) {
    ContractMachine machine;
    const Tree tree;
    write_bytes(tree.root() / "sub" / "kept.tmp", 7);
    // Without write permission the file counts as read-only and must survive, and its folder "sub"
    // with it. On Linux deleting depends on the folder's permissions instead, so that body has to
    // look at the file's own.
    fs::permissions(tree.root() / "sub" / "kept.tmp",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The file's other name lies outside: removing this one frees nothing.
    const fs::path outside = machine.scratch() / "outside.bin";
    write_bytes(outside, 50);
    fs::create_hard_link(outside, tree.root() / "shared.bin");

    // 10 + 200 + 3000: neither the 7 bytes that stay nor the 50 that live on under the outside
    // name are counted.
    CHECK_EQ(clear_folder_tree(tree.root()), std::int64_t{3210});
    CHECK(fs::is_directory(tree.root()));
    CHECK(fs::exists(tree.root() / "sub" / "kept.tmp"));
    CHECK(!fs::exists(tree.root() / "a.tmp"));
    CHECK(!fs::exists(tree.root() / "sub" / "deeper"));
    CHECK(!fs::exists(tree.root() / "empty"));
    CHECK(!fs::exists(tree.root() / "shared.bin"));
    CHECK_EQ(fs::file_size(outside), std::uintmax_t{50});
    // Makes the file deletable again for the destructor of Tree, as Windows refuses to delete
    // read-only files.
    fs::permissions(tree.root() / "sub" / "kept.tmp", fs::perms::owner_write, fs::perm_options::add);
}

CONTRACT_CASE(FolderTree, StopEndsTheClearingBetweenTopEntries) {
    ContractMachine machine;
    const Tree tree;
    // The stop is true from the first call, so not even the first top entry may go.
    CHECK_EQ(clear_folder_tree(tree.root(), [] { return true; }), std::int64_t{0});
    CHECK(fs::exists(tree.root() / "a.tmp"));
    CHECK(fs::exists(tree.root() / "sub" / "deeper" / "c.log"));
}

CONTRACT_CASE(FolderTree, RefusedFoldersAreNeitherMeasuredNorTouched) {
    ContractMachine machine;
    const auto home = environment_folder("USERPROFILE");
    REQUIRE(home.has_value());
    const fs::path profile = *home;
    // On Windows this lies in the real profile of the prefix, hence the unique name and the
    // removal below.
    const fs::path kept = profile / unique_name("kept.txt");
    write_bytes(kept, 5);
    // The profile holds at least the 5 bytes just written, so 0 can only mean that the folder was
    // refused.
    CHECK_EQ(folder_tree_size(profile), std::int64_t{0});
    CHECK_EQ(clear_folder_tree(profile), std::int64_t{0});
    CHECK(fs::exists(kept));
    fs::remove(kept);
    CHECK_EQ(clear_folder_tree(*windows_folder("C:\\Windows")), std::int64_t{0});
}

CONTRACT_CASE(FolderTree, ALinkInsideIsRemovedAsALinkAndWhatItLeadsToStays) {
    ContractMachine machine;
    const Tree tree;
    const fs::path elsewhere = machine.scratch() / "elsewhere";
    write_bytes(elsewhere / "precious.dat", 999);
    if (!make_folder_link(elsewhere, tree.root() / "outside-link")) SKIP_CASE("this system makes no folder links");
    // The 999 bytes behind the link are not part of the tree.
    CHECK_EQ(folder_tree_size(tree.root()), std::int64_t{3210});
    CHECK_EQ(clear_folder_tree(tree.root()), std::int64_t{3210});
    // exists() follows links, but the target is still there, as the next check shows, so false
    // means that the link itself has gone.
    CHECK(!fs::exists(tree.root() / "outside-link"));
    CHECK_EQ(fs::file_size(elsewhere / "precious.dat"), std::uintmax_t{999});
}
