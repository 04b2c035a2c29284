#include "platform/recycle_bin.h"

#include <cctype>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {
namespace {

// "C:\" or "c:" as the shell's root text; nothing for a text that names no
// existing drive.
std::optional<std::wstring> drive_of(const std::string& given) {
    if (given.size() < 2 || given[1] != ':' || given.size() > 3 || (given.size() == 3 && given[2] != '\\'))
        return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(given[0])));
    if (letter < 'A' || letter > 'Z' || !(::GetLogicalDrives() & (1u << (letter - 'A')))) return std::nullopt;
    return to_wide(std::string(1, letter) + ":\\");
}

}  // namespace

std::optional<RecycleBinInfo> query_recycle_bin(const std::optional<std::string>& drive_root) {
    std::optional<std::wstring> root;
    if (drive_root && !(root = drive_of(*drive_root))) return std::nullopt;
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    if (::SHQueryRecycleBinW(root ? root->c_str() : nullptr, &info) != S_OK) return std::nullopt;
    return RecycleBinInfo{info.i64Size, info.i64NumItems};
}

bool empty_recycle_bin(const std::optional<std::string>& drive_root, unsigned flags) {
    std::optional<std::wstring> root;
    if (drive_root && !(root = drive_of(*drive_root))) return false;
    // The shell reports an empty bin as a failure of its own.
    const HRESULT emptied = ::SHEmptyRecycleBinW(nullptr, root ? root->c_str() : nullptr, flags);
    if (emptied != S_OK && emptied != E_UNEXPECTED) return false;
    const auto left = query_recycle_bin(drive_root);
    return left && left->items == 0;
}

}  // namespace quorvane::platform
