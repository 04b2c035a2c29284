#include "engine/restore_archive.h"

#include <algorithm>

#include "base/text.h"
#include "engine/backup_archive.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

std::string top_folder(const std::string& name) {
    auto slash = name.find('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

}  // namespace

std::optional<std::string> package_folder_for_key(const std::string& key) {
    auto slash = key.find('/');
    if (slash == std::string::npos || key.find('/', slash + 1) != std::string::npos) return std::nullopt;
    const std::string group = key.substr(0, slash);
    const std::string inf = key.substr(slash + 1);
    if (inf.empty() || group == "." || group == "..") return std::nullopt;
    std::string folder = group + "_" + inf;
    if (folder.find('\\') != std::string::npos || !unsafe_member_reason(folder).empty()) return std::nullopt;
    return folder;
}

std::vector<fs::path> find_package_infs(const fs::path& root, const std::string& folder) {
    std::vector<fs::path> out;
    const fs::path base = root / folder;
    std::error_code ec;
    if (!path_inside(root, base) || !fs::is_directory(fs::symlink_status(base, ec))) return out;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!fs::is_regular_file(it->symlink_status(ec))) continue;
        if (lower(it->path().extension().string()) == ".inf" && path_inside(root, it->path()))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<BackupArchiveReader> BackupArchiveReader::open(const fs::path& zip_path, const UnzipLimits& limits,
                                                             std::string* error) {
    UnzipError why;
    auto zip = SafeZip::open(zip_path, limits, &why);
    if (!zip) {
        if (error) *error = why.text;
        return std::nullopt;
    }
    return BackupArchiveReader(std::move(*zip));
}

std::optional<nlohmann::ordered_json> BackupArchiveReader::read_metadata(MetadataError* error) const {
    auto set_error = [&](MetadataErrorKind kind, const std::string& text) {
        if (error) *error = {kind, text};
        return std::nullopt;
    };
    const SafeZip::Member* member = zip_.find(BACKUP_METADATA_NAME);
    if (!member || member->is_folder)
        return set_error(MetadataErrorKind::Missing, "The archive holds no metadata.json");
    UnzipError why;
    const auto text = zip_.read(*member, MAX_METADATA_BYTES, &why);
    if (!text) return set_error(MetadataErrorKind::Invalid, why.text);
    nlohmann::ordered_json metadata = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (metadata.is_discarded()) return set_error(MetadataErrorKind::Invalid, "metadata.json is not valid JSON");
    if (!metadata.is_object())
        return set_error(MetadataErrorKind::Invalid, "metadata.json does not hold a JSON object");
    return metadata;
}

std::optional<nlohmann::ordered_json> BackupArchiveReader::read_metadata(std::string* error) const {
    MetadataError why;
    auto metadata = read_metadata(&why);
    if (!metadata && error) *error = why.text;
    return metadata;
}

bool BackupArchiveReader::extract_folders(const std::set<std::string>& folders, const fs::path& dest,
                                          std::string* error) const {
    UnzipError why;
    const bool ok = zip_.extract(
        dest, [&](const SafeZip::Member& m) { return !m.is_folder && folders.count(top_folder(m.name)) > 0; }, &why);
    if (!ok && error) *error = why.text;
    return ok;
}

std::optional<nlohmann::ordered_json> read_backup_metadata(const fs::path& zip_path, MetadataError* error,
                                                           const UnzipLimits& limits) {
    std::string text;
    auto reader = BackupArchiveReader::open(zip_path, limits, &text);
    if (!reader) {
        if (error) *error = {MetadataErrorKind::Unreadable, text};
        return std::nullopt;
    }
    return reader->read_metadata(error);
}

std::optional<nlohmann::ordered_json> read_backup_metadata(const fs::path& zip_path, std::string* error,
                                                           const UnzipLimits& limits) {
    MetadataError why;
    auto metadata = read_backup_metadata(zip_path, &why, limits);
    if (!metadata && error) *error = why.text;
    return metadata;
}

}  // namespace quorvane
