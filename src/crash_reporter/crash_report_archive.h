#pragma once
// Zip archives built wholly in memory: the crash report and the log folder
// archive inside it. Every member is deflated at the default level.

#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

struct zip;
struct zip_source;

namespace quorvane {

class MemoryZip {
public:
    MemoryZip();
    ~MemoryZip();
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    // `modified` absent: the member is stamped with the time it is written.
    void add(const std::string& name, std::string bytes, std::optional<std::time_t> modified = std::nullopt);
    // The archive's bytes; the object takes no more members afterwards.
    std::string finish();

private:
    zip_source* source_ = nullptr;
    zip* archive_ = nullptr;
    std::deque<std::string> contents_;  // kept until the archive is written
};

// Every regular file below `folder` under its relative "/" path, stamped with its
// modification time; links are neither packed nor followed. Throws
// platform::FileVanished for a file that went during the walk.
std::string build_log_folder_archive(const std::filesystem::path& folder);

}  // namespace quorvane
