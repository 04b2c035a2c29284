#include "platform/app_dir.h"

#include <filesystem>

namespace quorvane {

std::string get_app_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string();
    // Without /proc the working folder is the best remaining guess.
    return std::filesystem::current_path(ec).string();
}

std::string get_app_executable() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace quorvane
