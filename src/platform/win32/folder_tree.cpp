#include "platform/folder_tree.h"

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/windows_folders.h"

#include <windows.h>

namespace quorvane::platform {
namespace {

struct Entry {
    std::wstring name;
    DWORD attributes = 0;
    std::int64_t size = 0;
};

struct Level {
    std::wstring path;  // in the long form, "\\?\X:\..."
    std::vector<Entry> entries;
    std::size_t next = 0;
};

// The long form reaches paths past MAX_PATH and takes every name literally.
std::wstring long_form(const std::filesystem::path& folder) {
    std::wstring text = folder.lexically_normal().make_preferred().wstring();
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return text.compare(0, 4, L"\\\\?\\") == 0 ? text : L"\\\\?\\" + text;
}

// The entries of a folder; a listing that fails midway keeps what it read.
std::vector<Entry> list_entries(const std::wstring& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const auto size =
            static_cast<std::int64_t>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        entries.push_back({name, data.dwFileAttributes, size});
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return entries;
}

bool is_reparse_point(const Entry& e) { return (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_folder(const Entry& e) { return (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The file's identity and its number of names; nothing when it cannot be opened.
struct FileIdentity {
    DWORD volume = 0, index_high = 0, index_low = 0, links = 1;
};
std::optional<FileIdentity> identity_of(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!ok) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.nNumberOfLinks};
}

// Depth first over the tree below `top`, never into a reparse point (a link,
// a junction, a mount point). `on_entry(folder, entry)` gets every entry that
// is not a folder to enter; `on_folder_done(path)` follows the contents of
// each entered folder below the top. `stop` is asked before each entry of the
// top folder, and before every entry when `stop_anywhere`.
template <class OnEntry, class OnFolderDone>
void walk_tree(const std::wstring& top, const StopRequested& stop, bool stop_anywhere, OnEntry on_entry,
               OnFolderDone on_folder_done) {
    std::vector<Level> levels;
    levels.push_back(Level{top, list_entries(top)});
    while (!levels.empty()) {
        Level& cur = levels.back();
        if (cur.next == cur.entries.size()) {
            if (levels.size() == 1) break;
            const std::wstring done = std::move(cur.path);
            levels.pop_back();
            on_folder_done(done);
            continue;
        }
        if (stop && (stop_anywhere || levels.size() == 1) && stop()) break;
        const Entry entry = cur.entries[cur.next++];
        if (!is_folder(entry) || is_reparse_point(entry)) {
            on_entry(cur.path, entry);
            continue;
        }
        const std::wstring path = cur.path + L"\\" + entry.name;
        levels.push_back(Level{path, list_entries(path)});
    }
}

// The top folder: allowed, present, a real folder.
std::optional<std::wstring> open_top(const std::filesystem::path& folder) {
    if (!is_cleanable_folder(folder)) return std::nullopt;
    const std::wstring top = long_form(folder);
    const DWORD attributes = ::GetFileAttributesW(top.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return std::nullopt;
    return top;
}

}  // namespace

std::int64_t folder_tree_size(const std::filesystem::path& folder, const StopRequested& stop) {
    const auto top = open_top(folder);
    if (!top) return 0;
    std::int64_t total = 0;
    std::set<std::tuple<DWORD, DWORD, DWORD>> linked;  // files with several names count once
    walk_tree(
        *top, stop, true,
        [&](const std::wstring& dir, const Entry& entry) {
            if (is_folder(entry) || is_reparse_point(entry)) return;
            if (const auto id = identity_of(dir + L"\\" + entry.name); id && id->links > 1) {
                if (!linked.emplace(id->volume, id->index_high, id->index_low).second) return;
            }
            total += entry.size;
        },
        [](const std::wstring&) {});
    return total;
}

std::int64_t clear_folder_tree(const std::filesystem::path& folder, const StopRequested& stop) {
    const auto top = open_top(folder);
    if (!top) return 0;
    std::int64_t freed = 0;
    walk_tree(
        *top, stop, false,
        [&](const std::wstring& dir, const Entry& entry) {
            const std::wstring path = dir + L"\\" + entry.name;
            // A link or a junction goes as itself; what it leads to stays untouched.
            if (is_reparse_point(entry)) {
                if (is_folder(entry)) ::RemoveDirectoryW(path.c_str());
                else
                    ::DeleteFileW(path.c_str());
                return;
            }
            if (entry.attributes & FILE_ATTRIBUTE_READONLY) return;
            const auto id = identity_of(path);
            if (!::DeleteFileW(path.c_str())) return;
            // Bytes are freed only when the file's last name goes.
            if (id && id->links <= 1) freed += entry.size;
        },
        [](const std::wstring& path) { ::RemoveDirectoryW(path.c_str()); });
    return freed;
}

}  // namespace quorvane::platform
