/*
 * Builds zip archives in memory with libzip. `MemoryZip` opens an archive over a buffer source;
 * `add` and `add_file` only queue members, and `finish` closes the archive, which is when libzip
 * pulls their data, and then reads the buffer back. File members are fed through a callback whose
 * state belongs to the libzip source. An exception raised in that callback is kept in a slot
 * shared with the `MemoryZip`, and `finish` rethrows it.
 */
#include "crash_reporter/crash_report_archive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/file_tree.h"

namespace quorvane {
namespace {

// The text belongs to the error object, so it is copied out here; callers can then call
// `zip_error_fini` before they throw.
std::string error_text(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

// What an archive without members consists of: the end record alone.
const std::string EMPTY_ARCHIVE = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// One file member, read piece by piece while libzip writes the archive.
struct FileMember {
    // Picks the part of the file to send from the size it was listed with. A 5 MiB file (5242880
    // bytes) under a cap of 4194304 gets `from` 1048576 and `length` 4194304, and the cut line
    // names both numbers. At or below the cap, `head` stays empty and `from` is 0.
    FileMember(const platform::TreeFile& listed, std::uint64_t cap, std::shared_ptr<std::exception_ptr> first_failure)
        : file(listed), length(std::min(listed.size, cap)), failure(std::move(first_failure)) {
        zip_error_init(&error);
        if (listed.size > cap) {
            from = listed.size - cap;
            head = log_cut_line(from, cap);
        }
    }
    ~FileMember() { zip_error_fini(&error); }
    FileMember(const FileMember&) = delete;
    FileMember& operator=(const FileMember&) = delete;

    // A copy, because the file is opened only while the archive is being written, when the
    // caller's listing may be gone.
    platform::TreeFile file;
    std::string head;          // the cut line, empty for a whole file
    std::uint64_t from = 0;    // first byte of the file that is sent
    std::uint64_t length = 0;  // bytes of the file that are sent
    std::unique_ptr<platform::OpenTreeFile> opened;
    std::uint64_t given = 0;  // bytes handed out since the opening, the head first
    zip_error_t error;
    std::shared_ptr<std::exception_ptr> failure;

    // Hands out the head first, then the file part. A call that serves the head returns head bytes
    // only, even with room left in the buffer, and libzip asks again until it gets 0. With a head
    // of 100 bytes, the call that finds `given` at 100 has `done` 0 and reads the file at `from`.
    zip_int64_t read(char* buffer, std::uint64_t size) {
        std::uint64_t n = 0;
        if (given < head.size()) {
            n = std::min<std::uint64_t>(size, head.size() - given);
            std::memcpy(buffer, head.data() + given, n);
        } else if (opened && given - head.size() < length) {
            // Bounding the read by `length - done` keeps out whatever was appended to the log
            // after it was listed, so a growing file does not exceed the size reported to libzip.
            const std::uint64_t done = given - head.size();
            n = opened->read_at(from + done, buffer, std::min<std::uint64_t>(size, length - done));
        }
        given += n;
        return static_cast<zip_int64_t>(n);
    }
};

// The source callback: errors cannot cross libzip, so the first one is kept for finish().
zip_int64_t file_member_source(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* member = static_cast<FileMember*>(userdata);
    try {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                member->opened = member->file.open();
                // Starts over from the head whenever libzip opens the source anew.
                member->given = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return member->read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
                member->opened.reset();
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &member->error);
                // `ZIP_SOURCE_GET_ARGS` gives null and sets the member's error when the buffer is
                // too small for the struct.
                if (!stat) return -1;
                zip_stat_init(stat);
                stat->valid = ZIP_STAT_SIZE;
                // The size of what `read` delivers, cut line included, not the size of the file on
                // disk.
                stat->size = member->head.size() + member->length;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&member->error, data, length);
            case ZIP_SOURCE_FREE:
                // Counterpart of the `release()` in `add_file`: the member lives exactly as long
                // as its source.
                delete member;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&member->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    } catch (...) {
        // Later failures do not replace the first. The libzip error set beside it only makes
        // `zip_close` fail, which sends `finish` to this slot.
        if (!*member->failure) *member->failure = std::current_exception();
        zip_error_set(&member->error, ZIP_ER_READ, EIO);
        return -1;
    }
}

}  // namespace

std::string log_cut_line(std::uint64_t left_out, std::uint64_t kept) {
    return "[Cut for the crash report: the first " + std::to_string(left_out) +
           " bytes of this log are left out; its last " + std::to_string(kept) + " bytes follow.]\r\n";
}

// Sets up the buffer source and an empty archive over it. Either failure throws with libzip's
// text, and since the destructor does not run for a constructor that throws, each branch cleans up
// by itself.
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

// An archive that was never finished is discarded unwritten. After `finish` the archive pointer is
// null, and only the reference to the buffer is left to drop.
MemoryZip::~MemoryZip() {
    if (archive_) zip_discard(archive_);
    if (source_) zip_source_free(source_);
}

void MemoryZip::add(const std::string& name, std::string bytes, std::optional<std::time_t> modified) {
    if (!archive_) throw std::logic_error("the archive is already written");
    // `zip_source_buffer` does not copy the bytes, so they must stay in place until the archive is
    // closed. A deque keeps its elements where they are as more are appended; a vector would move
    // them and leave libzip with dangling pointers.
    const std::string& kept = contents_.emplace_back(std::move(bytes));
    zip_source_t* member = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (!member) throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), member, ZIP_FL_ENC_UTF_8);
    // Until `zip_file_add` succeeds the source still belongs to this method. It fails for a name
    // the archive already holds, because `ZIP_FL_OVERWRITE` is not passed.
    if (index < 0) {
        zip_source_free(member);
        throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Level 0 asks libzip for its default deflate level, not for storing without compression.
    if (zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE, 0) < 0 ||
        (modified && zip_file_set_mtime(archive_, at, *modified, 0) < 0))
        throw std::runtime_error("Cannot add " + name + ": " + zip_strerror(archive_));
}

void MemoryZip::add_file(const platform::TreeFile& file, std::uint64_t cap) {
    if (!archive_) throw std::logic_error("the archive is already written");
    // The unique_ptr covers the gap until libzip has a source that frees the member through
    // `ZIP_SOURCE_FREE`.
    auto member = std::make_unique<FileMember>(file, cap, read_failure_);
    zip_source_t* source = zip_source_function(archive_, file_member_source, member.get());
    if (!source) throw std::runtime_error("Cannot add " + file.relative_path + ": " + zip_strerror(archive_));
    member.release();  // the source's now: freed with it
    const zip_int64_t index = zip_file_add(archive_, file.relative_path.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);  // frees the member too
        throw std::runtime_error("Cannot add " + file.relative_path + ": " + zip_strerror(archive_));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_mtime(archive_, at, file.modified, 0) < 0)
        throw std::runtime_error("Cannot add " + file.relative_path + ": " + zip_strerror(archive_));
}

// Can succeed only once: the archive pointer is cleared on success and on failure alike, so a
// second call throws `logic_error`.
std::string MemoryZip::finish() {
    if (!archive_) throw std::logic_error("the archive is already written");
    // Counted before `zip_close`, which frees the archive. An archive without members comes back
    // as the bare end record of 4 + 18 = 22 bytes.
    const bool empty = zip_get_num_entries(archive_, 0) == 0;
    if (zip_close(archive_) < 0) {
        // A failed `zip_close` leaves the archive allocated. Its error text has to be copied
        // before `zip_discard` frees it.
        const std::string text = zip_strerror(archive_);
        zip_discard(archive_);
        archive_ = nullptr;
        // Rethrown with its original type, so a caller can still catch `platform::FileVanished`
        // apart from other errors.
        if (*read_failure_) std::rethrow_exception(*read_failure_);
        throw std::runtime_error("Cannot write the archive: " + text);
    }
    archive_ = nullptr;
    // The queued strings may go only now that libzip has read them.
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

// The files are opened one after another inside `finish`, so a failure to read one surfaces there
// and not in the loop. A folder without regular files gives the empty archive.
std::string build_log_folder_archive(const platform::FolderTree& folder, std::uint64_t cap) {
    MemoryZip archive;
    for (const platform::TreeFile& file : folder.regular_files()) archive.add_file(file, cap);
    return archive.finish();
}

}  // namespace quorvane
