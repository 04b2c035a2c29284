#include "platform/host_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quorvane::platform {
namespace {

constexpr std::size_t kMaxHostFile = 1 << 20;

}  // namespace

std::filesystem::path host_root() {
    const char* root = std::getenv("QRVN_HOST_ROOT");
    if (root && *root) return root;
    return "/";
}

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

std::optional<std::filesystem::path> simulated_root() {
    const char* root = std::getenv("QRVN_SIM_ROOT");
    if (root && *root) return std::filesystem::path(root);
    return std::nullopt;
}


}  // namespace quorvane::platform
