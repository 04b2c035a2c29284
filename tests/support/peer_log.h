#pragma once
// Waiting for lines that a helper process appends to a file.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace quorvane::test {

// True once the file holds `needle`, false after `limit`.
inline bool wait_for_text(const std::filesystem::path& file, const std::string& needle,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec) && read_file(file).find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace quorvane::test
