#pragma once
// The backup archive: a deflate zip of an export folder with metadata.json last.
// Shared by the manual backup and the backup before an update.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane {

struct BackupArchiveResult {
    bool ok = false;
    std::filesystem::path path;  // the written archive
    std::string error;
};

// Name of the archive file to try; `attempt` counts from 0 and grows while the
// name is already taken in the backup folder.
using ArchiveNameFn = std::function<std::string(int attempt)>;
// Called once per archived file, after the j-th of `total` has been written.
using ArchiveFileProgressFn = std::function<void(std::size_t done, std::size_t total)>;

inline constexpr const char* BACKUP_METADATA_NAME = "metadata.json";

// Files below `root` in the order of a top-down walk: a folder's files in listing
// order, then its sub-folders. Paths are relative, with "/" between the parts.
// Links and other non-regular entries are not followed.
std::vector<std::string> list_backup_files(const std::filesystem::path& root);

// libzip's text for the error code zip_open gave back.
std::string zip_open_error(int code);

// The metadata text: indent of 4, members in insertion order, non-ASCII as \u escapes.
std::string backup_metadata_text(const nlohmann::ordered_json& metadata);

// Writes every file below `root` and then metadata.json into a new archive in
// `folder`. The archive is built under a private temporary name and moved to its
// final name only when complete; an existing file is never replaced (the next
// name from `name_for` is tried). On failure nothing is left in `folder`.
// `metadata` is called once the files are listed, so its date is of that moment.
BackupArchiveResult write_backup_archive(const std::filesystem::path& root, const std::filesystem::path& folder,
                                         const ArchiveNameFn& name_for,
                                         const std::function<nlohmann::ordered_json()>& metadata,
                                         const ArchiveFileProgressFn& progress = {}, int compression_level = 6);

}  // namespace quorvane
