/*
 * Reads zip archives back through libzip so that a test can check member names, text and
 * compression, and writes small archives of its own with chosen Unix modes. The readers open the
 * path read-only and discard the handle, which leaves the file on disk as it was. They report an
 * archive that won't open as an empty or -1 result, so a test sees a mismatch rather than a crash.
 * The last helper makes the driver records that the backup worker tests pass in.
 */
#pragma once
// Small zip helpers for the backup and restore tests.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

namespace quorvane::test {

inline std::vector<std::string> zip_member_names(const std::filesystem::path& path) {
    std::vector<std::string> names;
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, i, 0));
    zip_discard(za);
    return names;
}

// A missing member, an empty member and an unreadable archive all give an empty string.
inline std::string zip_member_text(const std::filesystem::path& path, const std::string& name) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!za) return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(za, name.c_str(), 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        zip_fclose(f);
    }
    zip_discard(za);
    return out;
}

// Gives -1 for an unreadable archive or a missing member, otherwise libzip's number for the
// method, such as 8 for deflate.
inline int zip_member_method(const std::filesystem::path& path, const std::string& name) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    zip_stat_t st;
    zip_stat_init(&st);
    int method = -1;
    if (za && zip_stat(za, name.c_str(), 0, &st) == 0) method = st.comp_method;
    if (za) zip_discard(za);
    return method;
}

// One member of a hand-made archive; `unix_mode` sets the external attributes.
struct ZipMember {
    std::string name;
    std::string data;
    unsigned unix_mode = 0;
};

inline void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& m : members) {
        // The last argument 0 keeps ownership with the caller: libzip reads these bytes in
        // zip_close, so `members` must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, m.data.data(), m.data.size(), 0);
        zip_int64_t index = zip_file_add(za, m.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        // The mode belongs in the upper 16 bits: a symlink's 0120777 becomes 0xA1FF0000. Zero
        // leaves the attributes libzip sets itself.
        if (m.unix_mode)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(m.unix_mode) << 16);
    }
    zip_close(za);
}

}  // namespace quorvane::test

#include <optional>

#include "engine/backup_service.h"

namespace quorvane::test {

// A ticked driver of the Backup page: its name, INF name and listed category.
inline BackupDriver drv(const std::string& name, std::optional<std::string> inf, std::optional<std::string> category) {
    BackupDriver d{};
    d.name = name;
    d.inf_name = std::move(inf);
    d.category = std::move(category);
    return d;
}

}  // namespace quorvane::test
