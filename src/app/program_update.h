#pragma once
// The program's own update without Qt signals: reading the backend's answer to
// the update check, and fetching the installer into a private folder while its
// SHA-256 is taken. The workers in update_workers.h run these on their threads.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/api_client.h"
#include "platform/private_temp_folder.h"

namespace quorvane {

// A backend value is set unless absent, null, false, zero, "", [] or {}.
bool is_set(const nlohmann::json& object, const char* key);

// Release notes beyond this many bytes are cut, with RELEASE_NOTES_CUT_MARK after
// them: a few pages of notes stay far below it, and the dialog's text box needs
// seconds and hundreds of megabytes for megabytes of text.
inline constexpr std::size_t MAX_RELEASE_NOTES_BYTES = 64 * 1024;
inline constexpr const char* RELEASE_NOTES_CUT_MARK = "\n\n[The release notes are longer and were cut here.]";

// The update record the dialogs use, from the answer's `update_info`.
nlohmann::json make_update_record(const nlohmann::json& update_info);

// How two program versions compare: -1, 0 or 1, or nothing when either does not
// read as a version. A version is dot-separated whole numbers ("1.10.0", an "v"
// before them allowed, missing places counting 0), and anything after the numbers
// makes it a pre-release of them ("2.0-beta" < "2.0"); two pre-releases of the same
// numbers count as equal.
std::optional<int> compare_versions(const std::string& a, const std::string& b);

// The running program, as the update check compares the offered version with it.
struct RunningVersion {
    std::string version;  // Config::APP_VER
    int version_code;     // Config::APP_VERSION_CODE
};

struct UpdateCheckOutcome {
    enum class Kind { UpdateFound, UpToDate, Failed };
    Kind kind = Kind::Failed;
    nlohmann::json result;  // the record, {"up_to_date": true} or {"error": text}
};

// What the answer of `post` to the check endpoint means. An update is offered only
// when its version is newer than the running one (and so is its version code, when
// the answer gives one); any other is logged and counts as up to date.
UpdateCheckOutcome read_update_check_answer(const ApiResult& answer, const RunningVersion& running);

// The version as the texts show it: a text as it is, another value as JSON, nothing as "".
std::string version_text(const nlohmann::json& version);

// "update_installer_<version>.exe" keeping only letters, digits, ".", "-" and "_" of the version.
std::string installer_file_name(const nlohmann::json& version);

struct InstallerDownload {
    nlohmann::json download_url;  // may be absent (null) or empty
    nlohmann::json version;
    std::string checksum;  // expected SHA-256, lower-case hexadecimal
    Timeout timeout{10, 300};
    std::filesystem::path temp_parent;  // empty: the system's temporary folder
};

struct InstallerDownloadHooks {
    std::function<void(int percent)> progress;
    std::function<bool()> cancelled;
};

struct InstallerDownloadOutcome {
    enum class Kind { Ready, Failed, Cancelled };
    Kind kind = Kind::Failed;
    std::string error;                                  // for the user, when failed
    std::filesystem::path installer_path;               // when ready: inside `folder`
    std::optional<platform::PrivateTempFolder> folder;  // when ready: a fresh folder only its owner can enter
};

// Prefix of the private folders the downloads are written into.
inline constexpr const char* INSTALLER_FOLDER_PREFIX = "quorvane-update-";

// One unsigned GET of the address on the client's session, streamed to a new file
// in a fresh private folder and digested on the way. A failed, cancelled or
// mismatching download removes its folder; a ready one hands it to the caller.
InstallerDownloadOutcome download_installer(APIClient& client, const InstallerDownload& request,
                                            const InstallerDownloadHooks& hooks);

struct InstallerStart {
    enum class Kind { Started, NotFound, Changed, Failed };
    Kind kind = Kind::Failed;
    std::string description;  // the system's text, when it failed
};

// Starts the installer without waiting for it, from a descriptor whose bytes were
// hashed against `sha256_hex` just before, so what runs is what was verified.
InstallerStart start_installer(const std::filesystem::path& path, const std::string& sha256_hex);

}  // namespace quorvane
