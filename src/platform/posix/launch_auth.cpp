#include "platform/launch_auth.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spdlog/spdlog.h>
#include <stdexcept>
#include <system_error>

#include "base/app_state.h"
#include "base/digest.h"
#include "platform/posix/fd_io.h"
#include "platform/new_file.h"
#include "platform/process_start.h"
#include "base/text.h"

namespace quorvane {
namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kMaxTokenFile = 4096;

std::string draw_token() { return to_hex(platform::random_bytes(kTokenBytes)); }

}  // namespace

namespace launch_token_files {

// The file's text when it is a small regular file of valid UTF-8; else "".
std::string read(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(kMaxTokenFile)) {
        char buffer[kMaxTokenFile + 1];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0 && static_cast<std::size_t>(n) <= kMaxTokenFile) text.assign(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::string take_from_environment() {
    const char* value = std::getenv(LaunchAuth::ENV_VAR_NAME.c_str());
    const std::string token = value ? value : "";
    ::unsetenv(LaunchAuth::ENV_VAR_NAME.c_str());
    return token;
}

// A link goes, its target stays; a folder is left alone.
void remove(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace launch_token_files

std::string LaunchTokens::write(const std::string& token_filename) const {
    const auto path = token_file_path(token_filename);
    try {
        const std::string token = draw_token();
        // Whatever stands there goes first, so the new file is made owner-only
        // from the start and a planted link is never written through.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw std::system_error(errno, std::generic_category(), "cannot replace the old file");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create the file");
        const bool written = write_all(fd, token.data(), token.size());
        const int err = errno;
        ::close(fd);
        if (!written) {
            ::unlink(path.c_str());
            throw std::system_error(err ? err : EIO, std::generic_category(), "cannot write the file");
        }
        _restrict_to_current_user(path);
        return token;
    } catch (const std::exception& e) {
        spdlog::error("launch_auth: failed to write token file {}: {}", path.string(), e.what());
        throw;
    }
}

pid_t LaunchTokens::spawn_request(std::vector<std::string> argv, const VerifiedExecutable* exe,
                                  const std::string& token_filename) const {
    const std::string token = write(token_filename);
    StartRequest request;
    request.argv = std::move(argv);
    if (exe) {
        request.exec_fd = exe->fd();
        request.exec_checked = exe;
    }
    request.environment = current_environment();
    (*request.environment)[LaunchAuth::ENV_VAR_NAME] = token;
    try {
        return start_detached(request);
    } catch (...) {
        ::unlink(token_file_path(token_filename).c_str());
        throw;
    }
}

pid_t LaunchTokens::spawn(const std::vector<std::string>& cmd, const std::string& token_filename) const {
    if (cmd.empty()) throw std::invalid_argument("no program to start");
    return spawn_request(cmd, nullptr, token_filename);
}

pid_t LaunchTokens::spawn(const VerifiedExecutable& exe, const std::vector<std::string>& args,
                          const std::string& token_filename) const {
    std::vector<std::string> argv{exe.path().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn_request(std::move(argv), &exe, token_filename);
}

void _restrict_to_current_user(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) spdlog::warn("launch_auth: could not restrict ACL on {}: {}", path.string(), std::strerror(err));
}

std::string write_launch_token(const std::string& token_filename) { return LaunchTokens().write(token_filename); }

pid_t spawn_with_token(const std::vector<std::string>& cmd, const std::string& token_filename) {
    return LaunchTokens().spawn(cmd, token_filename);
}

}  // namespace quorvane
