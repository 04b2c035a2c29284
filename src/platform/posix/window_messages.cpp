#include "platform/window_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/digest.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/host_root.h"

namespace quorvane::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSuffix = ".sock";
// Connections that have not sent yet: at most this many, for at most this long.
constexpr std::size_t kMaxPending = 32;
constexpr double kPendingSeconds = 5.0;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#pragma pack(push, 1)
struct Wire {
    std::uint32_t message;
    std::uint64_t wparam;
    std::int64_t lparam;
};
#pragma pack(pop)

std::string name_key(const std::string& text) { return sha256_hex(text).substr(0, 16); }

struct SocketName {
    std::string class_key, title_key;
};

// "<class key>-<title key>-<pid>-<n>.sock"
std::optional<SocketName> parse_name(const std::string& file) {
    if (file.size() <= std::strlen(kSuffix) || !file.ends_with(kSuffix)) return std::nullopt;
    if (file.size() < 34 || file[16] != '-' || file[33] != '-') return std::nullopt;
    return SocketName{file.substr(0, 16), file.substr(17, 16)};
}

bool make_address(const fs::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Connects to a window's socket; -1 with errno set when it is not live.
int connect_to(const fs::path& path) {
    sockaddr_un addr{};
    if (!make_address(path, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

pid_t peer_pid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
    return cred.pid;
}

std::atomic<unsigned> window_counter{0};

}  // namespace

namespace {

// The runtime folder, made safe; with `make` false, nothing when it does not
// exist yet (a lookup finds no window there and leaves no folder behind).
std::optional<fs::path> runtime_folder(bool make) {
    // Each simulated root is a machine of its own: its windows and mutexes
    // never meet another root's, even under the same Linux account.
    std::string name = "quorvane";
    if (const auto root = simulated_root()) {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(*root, ec);
        name += "-" + sha256_hex((ec ? *root : canonical).string()).substr(0, 16);
    }
    fs::path folder;
    if (auto dir = environment_folder("QRVN_RUNTIME_DIR")) folder = *dir;
    else if (auto xdg = environment_folder("XDG_RUNTIME_DIR"))
        folder = fs::path(*xdg) / name;
    else
        folder = fs::path("/tmp") / (name + "-" + std::to_string(::geteuid()));

    if (make && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "cannot make " + folder.string());
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (!make && errno == ENOENT) return std::nullopt;
        throw std::system_error(errno, std::generic_category(), folder.string());
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw std::system_error(EPERM, std::generic_category(),
                                folder.string() + " is not a private folder of this user");
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot restrict " + folder.string());
    return folder;
}

}  // namespace

fs::path window_runtime_folder() { return *runtime_folder(true); }

MessageWindow::MessageWindow(const std::string& class_name, const std::string& title) {
    const fs::path folder = window_runtime_folder();
    path_ = folder / (name_key(class_name) + "-" + name_key(title) + "-" + std::to_string(::getpid()) + "-" +
                      std::to_string(window_counter++) + kSuffix);
    sockaddr_un addr{};
    if (!make_address(path_, addr))
        throw std::system_error(ENAMETOOLONG, std::generic_category(),
                                "window socket path too long: " + path_.string());
    fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    ::unlink(path_.c_str());  // a leftover of an ended process with our pid
    const bool listening = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 64) == 0;
    int err = errno;
    if (listening) {
        ready_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd_;
        if (ready_fd_ < 0 || ::epoll_ctl(ready_fd_, EPOLL_CTL_ADD, fd_, &event) != 0) err = errno;
        else
            return;
        ::unlink(path_.c_str());
    }
    if (ready_fd_ >= 0) ::close(ready_fd_);
    ::close(fd_);
    fd_ = ready_fd_ = -1;
    throw std::system_error(err, std::generic_category(), "cannot make window " + path_.string());
}

MessageWindow::~MessageWindow() {
    for (const Pending& p : pending_) ::close(p.fd);
    if (ready_fd_ >= 0) ::close(ready_fd_);
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

void MessageWindow::drop(std::size_t index) {
    ::epoll_ctl(ready_fd_, EPOLL_CTL_DEL, pending_[index].fd, nullptr);
    ::close(pending_[index].fd);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool MessageWindow::make_room() {
    if (pending_.size() < kMaxPending) return true;
    // The oldest connection that holds nothing (not yet, or ended without a
    // packet) goes; one whose packet has come is read by receive, never dropped.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Wire wire{};
        const ssize_t n = ::recv(pending_[i].fd, &wire, sizeof wire, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
            drop(i);
            return true;
        }
    }
    return false;
}

void MessageWindow::take_new_connections() {
    // A peer that holds connections open without sending must not use up the
    // process's descriptors. When every kept connection holds a message, the
    // new ones wait in the listening queue until those have been read.
    while (make_room()) {
        const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = conn;
        if (::epoll_ctl(ready_fd_, EPOLL_CTL_ADD, conn, &event) != 0) {
            ::close(conn);
            continue;
        }
        pending_.push_back({conn, peer_pid(conn), now_seconds()});
    }
}

std::optional<ReceivedMessage> MessageWindow::receive() {
    take_new_connections();
    const double now = now_seconds();
    for (std::size_t i = 0; i < pending_.size();) {
        Wire wire{};
        const ssize_t n = ::recv(pending_[i].fd, &wire, sizeof wire, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Not sent yet: kept for a while, without waiting for it here.
            if (now - pending_[i].since > kPendingSeconds) drop(i);
            else
                ++i;
            continue;
        }
        const pid_t sender = pending_[i].sender_pid;
        drop(i);
        // A lookup or an owner check connects and leaves without sending; skip those.
        if (n != static_cast<ssize_t>(sizeof wire)) continue;
        ReceivedMessage received;
        received.sender_pid = sender;
        received.message = wire.message;
        received.wparam = wire.wparam;
        received.lparam = wire.lparam;
        return received;
    }
    return std::nullopt;
}

namespace {

// The live windows with this class and/or title, newest first. Sockets of
// ended processes are removed on the way.
std::vector<WindowHandle> live_windows(const std::optional<std::string>& class_name,
                                       const std::optional<std::string>& title, bool first_only) {
    fs::path folder;
    try {
        const auto existing = runtime_folder(false);
        if (!existing) return {};
        folder = *existing;
    } catch (...) {
        return {};
    }
    const std::string class_key = class_name ? name_key(*class_name) : std::string();
    const std::string title_key = title ? name_key(*title) : std::string();
    struct Candidate {
        fs::path path;
        fs::file_time_type changed;
    };
    std::vector<Candidate> candidates;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto name = parse_name(entry.path().filename().string());
        if (!name) continue;
        if (class_name && name->class_key != class_key) continue;
        if (title && name->title_key != title_key) continue;
        if (!entry.is_socket(ec)) continue;
        candidates.push_back({entry.path(), entry.last_write_time(ec)});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.changed > b.changed; });
    std::vector<WindowHandle> found;
    for (const auto& c : candidates) {
        const int fd = connect_to(c.path);
        if (fd < 0) {
            if (errno == ECONNREFUSED) ::unlink(c.path.c_str());  // its process has ended
            continue;
        }
        const pid_t pid = peer_pid(fd);
        ::close(fd);
        if (pid <= 0) continue;
        found.push_back(WindowHandle{c.path, pid});
        if (first_only) break;
    }
    return found;
}

}  // namespace

WindowHandle find_window(const std::optional<std::string>& class_name, const std::optional<std::string>& title) {
    auto found = live_windows(class_name, title, true);
    return found.empty() ? WindowHandle{} : found.front();
}

std::vector<WindowHandle> enum_windows() { return live_windows(std::nullopt, std::nullopt, false); }

bool post_message(const WindowHandle& window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (!window) return false;
    const int fd = connect_to(window.socket);
    if (fd < 0) return false;
    if (window.owner_pid != 0 && peer_pid(fd) != window.owner_pid) {
        ::close(fd);
        return false;
    }
    const Wire wire{message, wparam, lparam};
    const ssize_t n = ::send(fd, &wire, sizeof wire, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof wire);
}

pid_t window_process_id(const WindowHandle& window) {
    if (!window) return 0;
    const int fd = connect_to(window.socket);
    if (fd < 0) return 0;
    const pid_t pid = peer_pid(fd);
    ::close(fd);
    return pid;
}

std::optional<std::string> process_image_path(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) return std::nullopt;
    const std::string text = exe.string();
    if (text.ends_with(" (deleted)")) return std::nullopt;
    return text;
}

std::string native_executable_name(const std::string& windows_name) {
    if (lower(windows_name).ends_with(".exe")) return windows_name.substr(0, windows_name.size() - 4);
    return windows_name;
}

}  // namespace quorvane::platform
