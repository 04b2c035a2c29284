#pragma once
// The day's log file, shared by the three programs: each line is appended in
// one piece under an exclusive lock, so no program or thread tears another's line.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quorvane::platform {

class SharedLogFile {
public:
    // Opens for appending, creating the file owner-only when absent. Throws
    // std::system_error when it cannot be opened.
    explicit SharedLogFile(const std::filesystem::path& path);
    ~SharedLogFile();
    SharedLogFile(const SharedLogFile&) = delete;
    SharedLogFile& operator=(const SharedLogFile&) = delete;

    // Best effort: a failed write loses the line, never the program.
    void append(std::string_view line);

private:
    std::intptr_t handle_ = -1;  // a descriptor here, a HANDLE on Windows
};

}  // namespace quorvane::platform
