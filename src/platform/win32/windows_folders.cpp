#include "platform/windows_folders.h"

#include <algorithm>
#include <cctype>

#include "base/app_state.h"
#include "base/config.h"
#include "platform/environment.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_path.h"

#include <windows.h>

namespace quorvane::platform {
namespace fs = std::filesystem;
namespace {

// Windows paths compare without regard to letter case; no "." parts, no trailing separator.
std::wstring folded(const fs::path& path) {
    std::wstring text = path.lexically_normal().wstring();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// True when `inner` is `outer` or lies below it.
bool within(const std::wstring& inner, const std::wstring& outer) {
    if (outer.empty() || inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    return inner.size() == outer.size() || outer.back() == L'\\' || inner[outer.size()] == L'\\';
}

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR text = nullptr;
    std::optional<fs::path> out;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &text)) && text) out = fs::path(text);
    ::CoTaskMemFree(text);
    return out;
}

// Folders of the user and the system that are never emptied, nor anything above them.
std::vector<std::wstring> protected_folders() {
    std::vector<std::wstring> out;
    for (const KNOWNFOLDERID* id :
         {&FOLDERID_Windows, &FOLDERID_UserProfiles, &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
          &FOLDERID_ProgramData, &FOLDERID_Public, &FOLDERID_Profile, &FOLDERID_LocalAppData, &FOLDERID_RoamingAppData,
          &FOLDERID_LocalAppDataLow, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads, &FOLDERID_Music,
          &FOLDERID_Pictures, &FOLDERID_Videos, &FOLDERID_Favorites}) {
        if (const auto folder = known_folder(*id)) out.push_back(folded(*folder));
    }
    for (const char* name : {"USERPROFILE", "HOME", "APPDATA", "LOCALAPPDATA", "SystemRoot", "windir", "ProgramData",
                             "ProgramFiles", "PUBLIC"}) {
        if (const auto value = environment_folder(name); value && fs::path(*value).is_absolute())
            out.push_back(folded(*value));
    }
    return out;
}

// The fixed folders of every drive and of every profile on it, whoever's
// (in folded form, below the drive): never emptied, nor anything above them.
bool is_fixed_folder_or_above(const std::wstring& below_drive) {
    for (const wchar_t* fixed :
         {L"USERS", L"WINDOWS", L"PROGRAM FILES", L"PROGRAM FILES (X86)", L"PROGRAMDATA", L"USERS\\PUBLIC"})
        if (within(fixed, below_drive)) return true;
    if (!within(below_drive, L"USERS")) return false;
    const auto profile_end = below_drive.find(L'\\', 6);
    if (profile_end == std::wstring::npos) return true;  // "Users\<name>" is a profile
    const std::wstring in_profile = below_drive.substr(profile_end + 1);
    for (const wchar_t* known : {L"APPDATA", L"APPDATA\\LOCAL", L"APPDATA\\ROAMING", L"APPDATA\\LOCALLOW", L"DESKTOP",
                                 L"DOCUMENTS", L"DOWNLOADS", L"MUSIC", L"PICTURES", L"VIDEOS", L"FAVORITES"})
        if (within(known, in_profile)) return true;
    return false;
}

// "X:\..." with a letter; UNC and device paths are never swept.
bool on_a_drive(const std::wstring& text) {
    return text.size() >= 3 && std::iswalpha(text[0]) && text[1] == L':' && text[2] == L'\\' &&
           text.compare(0, 4, L"\\\\?\\") != 0;
}

// True when no part of the path below its drive is a reparse point (a link,
// a junction, a mount point). A missing part ends the look: what does not
// exist yet cannot lead elsewhere.
bool free_of_reparse_points(const fs::path& folder) {
    fs::path part = folder.root_path();
    for (auto it = std::next(folder.begin(), 2); it != folder.end(); ++it) {
        part /= *it;
        const DWORD attributes = ::GetFileAttributesW(part.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> windows_folder(std::string_view windows_path) {
    const auto split = split_windows_drive_path(windows_path);
    if (!split) return std::nullopt;
    fs::path out = std::string(1, split->drive) + ":\\";
    for (const std::string& part : split->parts) out /= to_wide(part);
    return out;
}

std::string windows_path_text(const fs::path& host_path) { return from_wide(host_path.wstring()); }

std::vector<std::string> drive_roots() {
    std::vector<std::string> roots;
    const DWORD drives = ::GetLogicalDrives();
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) continue;
        const std::string root = std::string(1, letter) + ":\\";
        if (::GetDriveTypeW(to_wide(root).c_str()) == DRIVE_FIXED) roots.push_back(root);
    }
    return roots;
}

bool is_cleanable_folder(const fs::path& folder) {
    if (!folder.is_absolute()) return false;
    const std::wstring text = folded(folder);
    if (!on_a_drive(text) || text.size() <= 3 || is_fixed_folder_or_above(text.substr(3))) return false;
    for (const auto& known : protected_folders())
        if (within(known, text)) return false;
    // The program's own store and logs are never swept, whatever lies above them.
    if (const auto roaming = roaming_app_data_folder(); !roaming.empty()) {
        const std::wstring own = folded(fs::path(to_wide(roaming)) / Config::APP_COMPANY / AppConstants::APP_FOLDER);
        if (within(text, own) || within(own, text)) return false;
    }
    return free_of_reparse_points(folder.lexically_normal());
}

std::optional<fs::path> cleanable_user_temp_folder() {
    for (const char* name : {"TEMP", "TMP"}) {
        const auto value = environment_folder(name);
        if (!value) continue;
        fs::path folder = fs::path(to_wide(*value)).lexically_normal();
        if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
            folder = folder.parent_path();
        if (!is_cleanable_folder(folder)) return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

}  // namespace quorvane::platform
