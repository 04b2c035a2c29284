// The recycle bins, over each body.

#include <fstream>

#include "contract.h"
#include "platform/recycle_bin.h"
#include "platform/windows_folders.h"

using namespace quorvane::contract;
using namespace quorvane::platform;

namespace {

constexpr unsigned kQuiet = SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND;

// Deletes the file into the bin of its drive, as the shell does for the user.
bool recycle(const fs::path& file) {
#ifdef _WIN32
    std::wstring from = file.wstring() + L'\0';  // the list ends with an empty name
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return ::SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
#else
    const auto bin = windows_folder("C:\\$Recycle.Bin");
    std::error_code ec;
    fs::create_directories(*bin, ec);
    fs::rename(file, *bin / file.filename(), ec);
    return !ec;
#endif
}

}  // namespace

CONTRACT_CASE(RecycleBin, ABinFillsAndEmptiesWithoutAsking) {
    ContractMachine machine;
    REQUIRE(empty_recycle_bin(std::nullopt, kQuiet));
    const auto before = query_recycle_bin("C:\\");
    REQUIRE(before.has_value());
    CHECK_EQ(before->items, std::int64_t{0});
    CHECK_EQ(before->size, std::int64_t{0});

    const fs::path file = *windows_folder("C:\\Windows\\Temp") / unique_name("qrvn-recycled");
    std::ofstream(file, std::ios::binary) << std::string(4096, 'r');
    REQUIRE(recycle(file));
    CHECK(!fs::exists(file));
    const auto full = query_recycle_bin("c:");
    REQUIRE(full.has_value());
    CHECK_EQ(full->items, std::int64_t{1});
    CHECK(full->size >= 4096);
    const auto all = query_recycle_bin(std::nullopt);
    REQUIRE(all.has_value());
    CHECK(all->items >= 1);

    CHECK(empty_recycle_bin("C:\\", kQuiet));
    CHECK_EQ(query_recycle_bin("C:\\")->items, std::int64_t{0});
}

CONTRACT_CASE(RecycleBin, ADriveThatDoesNotExistHasNoBin) {
    ContractMachine machine;
    for (const char* root : {"Q:\\", "C:\\Windows", "C", "", "1:\\"}) {
        CHECK(!query_recycle_bin(root));
        CHECK(!empty_recycle_bin(root, kQuiet));
    }
}
