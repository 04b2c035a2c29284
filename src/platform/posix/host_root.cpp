#include "platform/host_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/environment.h"

namespace quorvane::platform {
namespace {

constexpr std::size_t kMaxHostFile = 1 << 20;

}  // namespace

std::filesystem::path host_root() { return environment_folder("QRVN_HOST_ROOT").value_or("/"); }

std::filesystem::path host_path(std::string_view absolute) {
    while (!absolute.empty() && absolute.front() == '/') absolute.remove_prefix(1);
    return host_root() / std::filesystem::path(absolute);
}

std::optional<std::string> read_host_file(std::string_view absolute) {
    const int fd = ::open(host_path(absolute).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // /proc and /sys files report size 0, so read until the end or the cap.
    std::string text;
    char buffer[8192];
    bool ok = true;
    while (text.size() < kMaxHostFile) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    if (text.size() > kMaxHostFile) text.resize(kMaxHostFile);
    return text;
}

std::string read_host_text(std::string_view absolute) {
    auto text = read_host_file(absolute);
    return text ? trimmed(*text) : std::string();
}

std::vector<CpuInfoBlock> cpuinfo_blocks(const std::string& text) {
    std::vector<CpuInfoBlock> blocks(1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (trimmed(line).empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        const auto colon = line.find(':');
        if (colon != std::string::npos) blocks.back()[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

std::optional<std::filesystem::path> simulated_root() {
    // A relative root would move with the working folder.
    auto root = environment_folder("QRVN_SIM_ROOT");
    if (!root || !std::filesystem::path(*root).is_absolute()) return std::nullopt;
    return std::filesystem::path(*root);
}

}  // namespace quorvane::platform
