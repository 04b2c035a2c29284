#include "engine/restore_archive.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include <zip.h>

#include "base/text.h"
#include "engine/backup_archive.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

struct Member {
    zip_uint64_t index = 0;
    std::string name;
    std::uint64_t size = 0;
    bool is_folder = false;
};


std::string top_folder(const std::string& name) {
    auto slash = name.find('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

bool inside(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto rel = p.lexically_relative(r);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

struct BackupArchiveReader::Impl {
    zip_t* za = nullptr;
    ExtractLimits limits;
    std::vector<Member> members;
    ~Impl() {
        if (za) zip_discard(za);
    }
};

std::string unsafe_member_reason(const std::string& name) {
    if (name.empty()) return "empty name";
    if (name.front() == '/') return "absolute path";
    if (name.find('\\') != std::string::npos) return "backslash in the name";
    if (name.find(':') != std::string::npos) return "drive or stream form";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return "control character in the name";
    }
    std::string body = name;
    if (body.back() == '/') body.pop_back();  // a folder entry
    std::size_t start = 0;
    while (true) {
        auto slash = body.find('/', start);
        std::string part = body.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return "empty path part";
        if (part == "." || part == "..") return "\"" + part + "\" path part";
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return {};
}

std::optional<std::string> package_folder_for_key(const std::string& key) {
    auto slash = key.find('/');
    if (slash == std::string::npos || key.find('/', slash + 1) != std::string::npos) return std::nullopt;
    const std::string group = key.substr(0, slash);
    const std::string inf = key.substr(slash + 1);
    if (inf.empty() || group == "." || group == "..") return std::nullopt;
    std::string folder = group + "_" + inf;
    if (!unsafe_member_reason(folder).empty()) return std::nullopt;
    return folder;
}

std::vector<fs::path> find_package_infs(const fs::path& root, const std::string& folder) {
    std::vector<fs::path> out;
    const fs::path base = root / folder;
    std::error_code ec;
    if (!inside(root, base) || !fs::is_directory(fs::symlink_status(base, ec))) return out;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!fs::is_regular_file(it->symlink_status(ec))) continue;
        if (lower(it->path().extension().string()) == ".inf" && inside(root, it->path())) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

BackupArchiveReader::BackupArchiveReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BackupArchiveReader::~BackupArchiveReader() = default;
BackupArchiveReader::BackupArchiveReader(BackupArchiveReader&&) noexcept = default;

std::optional<BackupArchiveReader> BackupArchiveReader::open(const fs::path& zip_path, const ExtractLimits& limits,
                                                             std::string* error) {
    auto set_error = [&](const std::string& text) {
        if (error) *error = text;
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::exists(zip_path, ec)) return set_error("The backup file does not exist: " + zip_path.string());
    if (!fs::is_regular_file(zip_path, ec)) return set_error("The backup is not a file: " + zip_path.string());

    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    int code = 0;
    impl->za = zip_open(zip_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!impl->za) return set_error("Not a readable zip archive (" + zip_open_error(code) + ")");

    const zip_int64_t count = zip_get_num_entries(impl->za, 0);
    if (count < 0) return set_error("Not a readable zip archive");
    if (static_cast<std::uint64_t>(count) > limits.max_entries)
        return set_error("The archive holds too many members (" + std::to_string(count) + ")");

    std::set<std::string> seen;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(impl->za, i, 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            return set_error("Unreadable member " + std::to_string(i) + " in the archive");
        Member m;
        m.index = i;
        m.name = st.name;
        if (auto reason = unsafe_member_reason(m.name); !reason.empty())
            return set_error("Unsafe member name \"" + m.name + "\" in the archive (" + reason + ")");
        if (!seen.insert(m.name).second) return set_error("Member \"" + m.name + "\" appears twice in the archive");
        m.is_folder = m.name.back() == '/';

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(impl->za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            const unsigned type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) return set_error("Member \"" + m.name + "\" is a symbolic link");
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return set_error("Member \"" + m.name + "\" is not a plain file");
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return set_error("Member \"" + m.name + "\" is encrypted");
        m.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (m.size > limits.max_entry_bytes)
            return set_error("Member \"" + m.name + "\" is too large (" + std::to_string(m.size) + " bytes)");
        if (m.size > limits.ratio_floor_bytes && m.size / std::max<std::uint64_t>(packed, 1) > limits.max_ratio)
            return set_error("Member \"" + m.name + "\" unpacks to an implausible size (a zip bomb?)");
        impl->members.push_back(std::move(m));
    }
    return BackupArchiveReader(std::move(impl));
}

std::optional<nlohmann::ordered_json> BackupArchiveReader::read_metadata(std::string* error) const {
    auto set_error = [&](const std::string& text) {
        if (error) *error = text;
        return std::nullopt;
    };
    auto it = std::find_if(impl_->members.begin(), impl_->members.end(),
                           [](const Member& m) { return m.name == BACKUP_METADATA_NAME; });
    if (it == impl_->members.end()) return set_error("The archive holds no metadata.json");
    if (it->size > impl_->limits.max_metadata_bytes) return set_error("metadata.json is too large");

    zip_file_t* file = zip_fopen_index(impl_->za, it->index, 0);
    if (!file) return set_error("Cannot read metadata.json: " + std::string(zip_strerror(impl_->za)));
    std::string text;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > it->size) break;
    }
    const bool failed = n < 0 || text.size() != it->size;
    std::string read_error = n < 0 ? zip_file_strerror(file) : "size mismatch";
    zip_fclose(file);
    if (failed) return set_error("Cannot read metadata.json: " + read_error);

    nlohmann::ordered_json metadata = nlohmann::ordered_json::parse(text, nullptr, false);
    if (metadata.is_discarded()) return set_error("metadata.json is not valid JSON");
    if (!metadata.is_object()) return set_error("metadata.json does not hold a JSON object");
    return metadata;
}

bool BackupArchiveReader::extract_folders(const std::set<std::string>& folders, const fs::path& dest,
                                          std::string* error) const {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    std::uint64_t total = 0;
    for (const auto& m : impl_->members) {
        if (m.is_folder || !folders.count(top_folder(m.name))) continue;
        total += m.size;
        if (total > impl_->limits.max_total_bytes) return fail("The chosen drivers unpack to more than the size limit");
    }

    char buffer[65536];
    for (const auto& m : impl_->members) {
        if (m.is_folder || !folders.count(top_folder(m.name))) continue;
        const fs::path target = dest / fs::path(m.name);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return fail("Cannot create " + target.parent_path().string() + ": " + ec.message());
        if (!inside(dest, target)) return fail("Member \"" + m.name + "\" would leave the restore folder");

        zip_file_t* in = zip_fopen_index(impl_->za, m.index, 0);
        if (!in) return fail("Cannot read \"" + m.name + "\": " + zip_strerror(impl_->za));
        std::FILE* out = std::fopen(target.c_str(), "wbx");  // never through an existing name
        if (!out) {
            zip_fclose(in);
            return fail("Cannot write " + target.string());
        }
        std::uint64_t written = 0;
        zip_int64_t n = 0;
        std::string problem;
        while ((n = zip_fread(in, buffer, sizeof buffer)) > 0) {
            written += static_cast<std::uint64_t>(n);
            if (written > m.size) {
                problem = "unpacks to more than it declares";
                break;
            }
            if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
                problem = "write failed";
                break;
            }
        }
        if (problem.empty() && n < 0) problem = zip_file_strerror(in);
        if (problem.empty() && written != m.size) problem = "is shorter than it declares";
        zip_fclose(in);
        if (std::fclose(out) != 0 && problem.empty()) problem = "write failed";
        if (!problem.empty()) return fail("Member \"" + m.name + "\": " + problem);
    }
    return true;
}

std::optional<nlohmann::ordered_json> read_backup_metadata(const fs::path& zip_path, std::string* error,
                                                   const ExtractLimits& limits) {
    auto reader = BackupArchiveReader::open(zip_path, limits, error);
    if (!reader) return std::nullopt;
    return reader->read_metadata(error);
}

}  // namespace quorvane
