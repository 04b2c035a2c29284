#include "crash_reporter/crash_report_archive.h"

#include <zip.h>

#include <stdexcept>

#include "platform/file_tree.h"

namespace quorvane {
namespace {

std::string error_text(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

// What an archive without members consists of: the end record alone.
const std::string EMPTY_ARCHIVE = std::string("PK\x05\x06", 4) + std::string(18, '\0');

}  // namespace

MemoryZip::MemoryZip() {
    zip_error_t error;
    zip_error_init(&error);
    source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!source_) {
        const std::string text = error_text(&error);
        zip_error_fini(&error);
        throw std::runtime_error("Cannot make an archive in memory: " + text);
    }
    zip_source_keep(source_);  // the bytes are read back after the archive closes
    archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
    if (!archive_) {
        const std::string text = error_text(&error);
        zip_error_fini(&error);
        zip_source_free(source_);
        source_ = nullptr;
        throw std::runtime_error("Cannot make an archive in memory: " + text);
    }
    zip_error_fini(&error);
}

MemoryZip::~MemoryZip() {
    if (archive_) zip_discard(archive_);
    if (source_) zip_source_free(source_);
}

void MemoryZip::add(const std::string& name, std::string bytes, std::optional<std::time_t> modified) {
    if (!archive_) throw std::logic_error("the archive is already written");
    const std::string& kept = contents_.emplace_back(std::move(bytes));
    zip_source_t* member = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (!member) throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), member, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(member);
        throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE, 0) < 0 ||
        (modified && zip_file_set_mtime(archive_, at, *modified, 0) < 0))
        throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_));
}

std::string MemoryZip::finish() {
    if (!archive_) throw std::logic_error("the archive is already written");
    const bool empty = zip_get_num_entries(archive_, 0) == 0;
    if (zip_close(archive_) < 0) {
        const std::string text = zip_strerror(archive_);
        zip_discard(archive_);
        archive_ = nullptr;
        throw std::runtime_error("Cannot write the archive: " + text);
    }
    archive_ = nullptr;
    contents_.clear();
    // libzip writes nothing at all for an archive without members.
    if (empty) return EMPTY_ARCHIVE;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source_, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source_) < 0)
        throw std::runtime_error("Cannot read the archive back: " + error_text(zip_source_error(source_)));
    std::string bytes(stat.size, '\0');
    const zip_int64_t read = zip_source_read(source_, bytes.data(), stat.size);
    zip_source_close(source_);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        throw std::runtime_error("Cannot read the archive back: " + error_text(zip_source_error(source_)));
    return bytes;
}

std::string build_log_folder_archive(const std::filesystem::path& folder) {
    MemoryZip archive;
    platform::for_each_regular_file(
        folder, [&](const platform::TreeFile& file) { archive.add(file.relative_path, file.bytes, file.modified); });
    return archive.finish();
}

}  // namespace quorvane
