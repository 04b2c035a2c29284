#include "engine/safe_unzip.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <zip.h>

#include "engine/backup_archive.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

// A member written on Unix keeps its file mode in the top half of its external
// attributes; these are the type bits of that mode as the zip format stores
// them, whatever system reads the archive.
constexpr unsigned ZIP_UNIX_TYPE_MASK = 0170000;
constexpr unsigned ZIP_UNIX_LINK = 0120000;
constexpr unsigned ZIP_UNIX_REGULAR = 0100000;
constexpr unsigned ZIP_UNIX_FOLDER = 0040000;

std::string normalised(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool fail(UnzipError* error, UnzipFault fault, std::string member, std::string text) {
    if (error) *error = {fault, std::move(member), std::move(text)};
    return false;
}

}  // namespace

std::string unsafe_member_reason(const std::string& raw) {
    if (raw.empty()) return "empty name";
    for (unsigned char c : raw) {
        if (c < 0x20 || c == 0x7f) return "control character in the name";
    }
    std::string name = normalised(raw);
    if (name.front() == '/') return "absolute path";
    if (name.find(':') != std::string::npos) return "drive or stream form";
    if (name.back() == '/') name.pop_back();  // a folder entry
    std::size_t start = 0;
    while (true) {
        const auto slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return "empty path part";
        if (part == "." || part == "..") return "\"" + part + "\" path part";
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return {};
}

bool path_inside(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path rel = p.lexically_relative(r);
    return !rel.empty() && rel != "." && *rel.begin() != ".." && rel.is_relative();
}

struct SafeZip::Impl {
    zip_t* za = nullptr;
    std::vector<Member> members;
    UnzipLimits limits;
    ~Impl() {
        if (za) zip_discard(za);
    }
};

SafeZip::SafeZip(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SafeZip::~SafeZip() = default;
SafeZip::SafeZip(SafeZip&&) noexcept = default;
SafeZip& SafeZip::operator=(SafeZip&&) noexcept = default;

const std::vector<SafeZip::Member>& SafeZip::members() const { return impl_->members; }

const SafeZip::Member* SafeZip::find(const std::string& name) const {
    for (const auto& m : impl_->members) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

std::optional<SafeZip> SafeZip::open(const fs::path& zip_path, const UnzipLimits& limits, UnzipError* error) {
    auto refuse = [&](UnzipFault fault, const std::string& member, const std::string& text) {
        fail(error, fault, member, text);
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::exists(zip_path, ec))
        return refuse(UnzipFault::Unreadable, {}, "The archive does not exist: " + zip_path.string());
    if (!fs::is_regular_file(zip_path, ec))
        return refuse(UnzipFault::Unreadable, {}, "The archive is not a file: " + zip_path.string());

    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    int code = 0;
    impl->za = zip_open(zip_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!impl->za)
        return refuse(UnzipFault::Unreadable, {}, "Not a readable zip archive (" + zip_open_error(code) + ")");
    const zip_int64_t count = zip_get_num_entries(impl->za, 0);
    if (count < 0) return refuse(UnzipFault::Unreadable, {}, "Not a readable zip archive");
    if (static_cast<std::uint64_t>(count) > limits.max_entries)
        return refuse(UnzipFault::TooMany, {}, "The archive holds too many members (" + std::to_string(count) + ")");

    std::set<std::string> seen;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(impl->za, i, 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            return refuse(UnzipFault::Unreadable, {}, "Unreadable member " + std::to_string(i) + " in the archive");
        const std::string raw = st.name;
        if (auto reason = unsafe_member_reason(raw); !reason.empty())
            return refuse(UnzipFault::UnsafeName, raw,
                          "Unsafe member name \"" + raw + "\" in the archive (" + reason + ")");
        Member m;
        m.index = i;
        m.name = normalised(raw);
        m.is_folder = m.name.back() == '/';
        std::string key = m.name;
        if (m.is_folder) key.pop_back();
        if (!seen.insert(key).second)
            return refuse(UnzipFault::Duplicate, raw, "Member \"" + raw + "\" appears twice in the archive");

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(impl->za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            const unsigned type = (attributes >> 16) & ZIP_UNIX_TYPE_MASK;
            if (type == ZIP_UNIX_LINK)
                return refuse(UnzipFault::Link, raw, "Member \"" + raw + "\" is a symbolic link");
            if (type != 0 && type != ZIP_UNIX_REGULAR && type != ZIP_UNIX_FOLDER)
                return refuse(UnzipFault::NotPlainFile, raw, "Member \"" + raw + "\" is not a plain file");
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refuse(UnzipFault::Encrypted, raw, "Member \"" + raw + "\" is encrypted");
        m.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (m.size > limits.max_total_bytes)
            return refuse(UnzipFault::TooLarge, raw, "Member \"" + raw + "\" unpacks to more than the size limit");
        if (m.size > limits.ratio_floor_bytes && m.size / std::max<std::uint64_t>(packed, 1) > limits.max_ratio)
            return refuse(UnzipFault::TooLarge, raw,
                          "Member \"" + raw + "\" unpacks to an implausible size (a zip bomb?)");
        impl->members.push_back(std::move(m));
    }
    return SafeZip(std::move(impl));
}

std::optional<std::string> SafeZip::read(const Member& m, std::uint64_t max_bytes, UnzipError* error) const {
    if (m.size > max_bytes) {
        fail(error, UnzipFault::TooLarge, m.name, "\"" + m.name + "\" is too large");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(impl_->za, m.index, 0);
    if (!file) {
        fail(error, UnzipFault::Corrupt, m.name, "Cannot read \"" + m.name + "\": " + zip_strerror(impl_->za));
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > m.size) break;
    }
    const std::string problem = n < 0 ? zip_file_strerror(file) : text.size() != m.size ? "size mismatch" : "";
    zip_fclose(file);
    if (!problem.empty()) {
        fail(error, UnzipFault::Corrupt, m.name, "Cannot read \"" + m.name + "\": " + problem);
        return std::nullopt;
    }
    return text;
}

bool SafeZip::extract(const fs::path& dest, const std::function<bool(const Member&)>& wanted, UnzipError* error) const {
    std::uint64_t total = 0;
    for (const auto& m : impl_->members) {
        if (m.is_folder || (wanted && !wanted(m))) continue;
        total += m.size;
        if (total > impl_->limits.max_total_bytes)
            return fail(error, UnzipFault::TooLarge, m.name, "The archive unpacks to more than the size limit");
    }

    std::vector<char> buffer(131072);
    for (const auto& m : impl_->members) {
        if (wanted && !wanted(m)) continue;
        const fs::path target = dest / fs::path(m.name);
        const fs::path folder = m.is_folder ? target : target.parent_path();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fail(error, UnzipFault::Write, m.name, "Cannot create " + folder.string() + ": " + ec.message());
        if (!path_inside(dest, target))
            return fail(error, UnzipFault::UnsafeName, m.name, "Member \"" + m.name + "\" would leave the folder");
        if (m.is_folder) continue;

        zip_file_t* in = zip_fopen_index(impl_->za, m.index, 0);
        if (!in)
            return fail(error, UnzipFault::Corrupt, m.name,
                        "Cannot read \"" + m.name + "\": " + zip_strerror(impl_->za));
        std::FILE* out = std::fopen(target.c_str(), "wbx");  // new, and never through a link
        if (!out) {
            zip_fclose(in);
            return fail(error, UnzipFault::Write, m.name, "Cannot write " + target.string());
        }
        std::uint64_t written = 0;
        zip_int64_t n = 0;
        UnzipFault fault = UnzipFault::Corrupt;
        std::string problem;
        while ((n = zip_fread(in, buffer.data(), buffer.size())) > 0) {
            written += static_cast<std::uint64_t>(n);
            if (written > m.size) {
                problem = "unpacks to more than it declares";
                break;
            }
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
                fault = UnzipFault::Write;
                problem = "write failed";
                break;
            }
        }
        if (problem.empty() && n < 0) problem = zip_file_strerror(in);
        if (problem.empty() && written != m.size) problem = "is shorter than it declares";
        zip_fclose(in);
        if (std::fclose(out) != 0 && problem.empty()) {
            fault = UnzipFault::Write;
            problem = "write failed";
        }
        if (!problem.empty()) return fail(error, fault, m.name, "Member \"" + m.name + "\": " + problem);
    }
    return true;
}

}  // namespace quorvane
