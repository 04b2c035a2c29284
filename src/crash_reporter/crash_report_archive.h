#pragma once
// Zip archives built in memory: the crash report and the log folder archive
// inside it. Every member is deflated at the default level. Log files are read
// from disk while the archive is written, never held whole.

#include <cstdint>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>

struct zip;
struct zip_source;

namespace quorvane {

namespace platform {
class FolderTree;
struct TreeFile;
}  // namespace platform

// The most of one log file a report carries: its newest part. A day's log of
// warnings and errors stays far below it; a runaway one must not cost the
// report its memory or the upload its time.
inline constexpr std::uint64_t MAX_LOG_BYTES_PER_FILE = std::uint64_t{4} << 20;

// The line a cut log member begins with, before its newest `kept` bytes.
std::string log_cut_line(std::uint64_t left_out, std::uint64_t kept);

class MemoryZip {
public:
    MemoryZip();
    ~MemoryZip();
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    // `modified` absent: the member is stamped with the time it is written.
    void add(const std::string& name, std::string bytes, std::optional<std::time_t> modified = std::nullopt);
    // A listed file under its relative path, read when the archive is written: the
    // whole file while it is at most `cap` bytes, else the cut line and its last
    // `cap` bytes. A file that is no longer a regular file by then gives no bytes.
    void add_file(const platform::TreeFile& file, std::uint64_t cap);
    // The archive's bytes; the object takes no more members afterwards. An error
    // met while reading a file is thrown as it was raised (platform::FileVanished).
    std::string finish();

private:
    zip_source* source_ = nullptr;
    zip* archive_ = nullptr;
    std::deque<std::string> contents_;                                                           // kept until written
    std::shared_ptr<std::exception_ptr> read_failure_ = std::make_shared<std::exception_ptr>();  // first one
};

// Every regular file below the opened folder under its relative "/" path, stamped
// with its modification time, each cut to `cap`; links are neither packed nor
// followed. Throws platform::FileVanished for a file that went during the walk.
std::string build_log_folder_archive(const platform::FolderTree& folder, std::uint64_t cap = MAX_LOG_BYTES_PER_FILE);

}  // namespace quorvane
