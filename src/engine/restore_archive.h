#pragma once
// Reading a backup archive the user picked: untrusted input. Every member name is
// checked before anything is written, and only the chosen package folders are
// unpacked, inside the caller's own folder, within size limits.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane {

struct ExtractLimits {
    std::uint64_t max_entries = 100000;
    std::uint64_t max_entry_bytes = 4ull << 30;    // one unpacked member
    std::uint64_t max_total_bytes = 16ull << 30;   // all members unpacked in one run
    std::uint64_t max_ratio = 1000;                // unpacked size per packed byte
    std::uint64_t ratio_floor_bytes = 1ull << 20;  // smaller members are not ratio-checked
    std::uint64_t max_metadata_bytes = 16ull << 20;
};

// Why a member name cannot be unpacked safely; empty when it can. Refused: empty
// names, absolute and drive forms, backslashes, ":" and control characters, and
// empty, "." or ".." parts.
std::string unsafe_member_reason(const std::string& name);

// The archive folder that holds the package of a `driver_mapping` key
// ("<group name>/<INF name>" -> "<group name>_<INF name>"); nothing for a key
// that is not of that form or would not name one plain folder.
std::optional<std::string> package_folder_for_key(const std::string& key);

// The INF files of an unpacked package folder below `root`, sorted; only regular
// files that resolve inside `root`.
std::vector<std::filesystem::path> find_package_infs(const std::filesystem::path& root, const std::string& folder);

class BackupArchiveReader {
public:
    ~BackupArchiveReader();
    BackupArchiveReader(BackupArchiveReader&&) noexcept;
    BackupArchiveReader& operator=(BackupArchiveReader&&) = delete;

    // Opens the archive and checks every member; nothing on failure, with `error` set.
    static std::optional<BackupArchiveReader> open(const std::filesystem::path& zip_path, const ExtractLimits& limits,
                                                   std::string* error);

    // The parsed metadata.json; it must exist and hold a JSON object.
    std::optional<nlohmann::ordered_json> read_metadata(std::string* error) const;

    // Unpacks the members below the given top-level folders into `dest`, which must
    // be an existing folder of the caller. False with `error` set on any failure.
    bool extract_folders(const std::set<std::string>& folders, const std::filesystem::path& dest,
                         std::string* error) const;

private:
    struct Impl;
    explicit BackupArchiveReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// metadata.json of an archive, for listing it before a restore.
std::optional<nlohmann::ordered_json> read_backup_metadata(const std::filesystem::path& zip_path, std::string* error,
                                                   const ExtractLimits& limits = {});

}  // namespace quorvane
