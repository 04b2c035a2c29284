#pragma once
// Reading a backup archive the user picked: untrusted input, read through the
// safe unzip module. Only the chosen package folders are unpacked, inside the
// caller's own folder.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/safe_unzip.h"

namespace quorvane {

// The largest metadata.json that is read.
inline constexpr std::uint64_t MAX_METADATA_BYTES = 16ull << 20;

// The archive folder that holds the package of a `driver_mapping` key
// ("<group name>/<INF name>" -> "<group name>_<INF name>"); nothing for a key
// that is not of that form or would not name one plain folder.
std::optional<std::string> package_folder_for_key(const std::string& key);

// The INF files of an unpacked package folder below `root`, sorted; only regular
// files that resolve inside `root`.
std::vector<std::filesystem::path> find_package_infs(const std::filesystem::path& root, const std::string& folder);

// Why metadata.json could not be had: callers tell the cases apart by kind.
enum class MetadataErrorKind {
    None,
    Unreadable,  // no zip archive, a damaged one, or one whose members are refused
    Missing,     // no member named exactly metadata.json at the archive's root
    Invalid,     // the member is too large, no JSON, or no JSON object
};

struct MetadataError {
    MetadataErrorKind kind = MetadataErrorKind::None;
    std::string text;
};

class BackupArchiveReader {
public:
    // Opens the archive and checks every member; nothing on failure, with `error` set.
    static std::optional<BackupArchiveReader> open(const std::filesystem::path& zip_path, const UnzipLimits& limits,
                                                   std::string* error);

    // The parsed metadata.json; it must exist and hold a JSON object.
    std::optional<nlohmann::ordered_json> read_metadata(MetadataError* error) const;
    std::optional<nlohmann::ordered_json> read_metadata(std::string* error) const;

    // Unpacks the members below the given top-level folders into `dest`, which must
    // be an existing folder of the caller. False with `error` set on any failure.
    bool extract_folders(const std::set<std::string>& folders, const std::filesystem::path& dest,
                         std::string* error) const;

private:
    explicit BackupArchiveReader(SafeZip zip) : zip_(std::move(zip)) {}
    SafeZip zip_;
};

// metadata.json of an archive, for listing it before a restore.
std::optional<nlohmann::ordered_json> read_backup_metadata(const std::filesystem::path& zip_path, MetadataError* error,
                                                           const UnzipLimits& limits = {});
std::optional<nlohmann::ordered_json> read_backup_metadata(const std::filesystem::path& zip_path, std::string* error,
                                                           const UnzipLimits& limits = {});

}  // namespace quorvane
