#pragma once
// Top-level windows and posted window messages between the programs.
//
// Stand-in: a window is a listening Unix socket of sequenced packets in the
// user's runtime folder (mode 0700), named from its class, its title and its
// process. "Find" looks for a live socket; "post" connects, sends one record
// {message, wParam, lParam} and leaves. Packets keep message boundaries like
// datagrams, and both ends learn the other's process from the kernel
// (SO_PEERCRED), which a plain datagram socket does not report.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::platform {

// Messages the stand-in itself posts for ShowWindow and SetForegroundWindow,
// with the numbers Windows gives them; the receiving window acts on them.
inline constexpr std::uint32_t WM_SHOWWINDOW_REQUEST = 0x0018;  // wParam = show command
inline constexpr std::uint32_t WM_ACTIVATE_REQUEST = 0x0006;

// The folder of the window sockets (and the named mutexes): QRVN_RUNTIME_DIR,
// else "quorvane" in XDG_RUNTIME_DIR, else "quorvane-<uid>" in /tmp; under a
// simulated root the name gains a key of that root ("quorvane-<key>"), so each
// root is a machine of its own. Made with mode 0700 (a lookup of windows makes
// none: no folder, no window); a folder that is not
// ours, is a symbolic link or is open to others is refused.
// Throws std::system_error when it cannot be made safe.
std::filesystem::path window_runtime_folder();

struct WindowHandle {
    std::filesystem::path socket;  // the window's socket
    pid_t owner_pid = 0;           // as the kernel reported it when the window was found
    explicit operator bool() const { return !socket.empty(); }
};

struct ReceivedMessage {
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    pid_t sender_pid = 0;  // from the kernel, not from the sender's word
};

// A window of this process. Its socket is removed when the object goes.
class MessageWindow {
public:
    // Throws std::system_error when the socket cannot be made.
    MessageWindow(const std::string& class_name, const std::string& title);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Readable when a message may be waiting (for poll or a socket notifier):
    // a new connection, or one taken earlier that now has its packet or ended.
    int fd() const { return ready_fd_; }
    const std::filesystem::path& socket_path() const { return path_; }
    // The next waiting message; nothing when none is waiting. Never blocks: a
    // sender that has connected but not yet sent is kept and heard once its
    // packet comes; one that closes without sending is dropped.
    std::optional<ReceivedMessage> receive();

private:
    struct Pending {
        int fd;
        pid_t sender_pid;
        double since;  // monotonic seconds
    };
    void take_new_connections();
    // False when every kept connection holds a message.
    bool make_room();
    void drop(std::size_t index);

    int fd_ = -1;
    int ready_fd_ = -1;  // an epoll set of the listening socket and the pending connections
    std::vector<Pending> pending_;
    std::filesystem::path path_;
};

// The newest live window with this class and/or title (an empty optional
// matches any). Sockets of ended processes are not windows; they are removed.
WindowHandle find_window(const std::optional<std::string>& class_name, const std::optional<std::string>& title);

// Every live window, newest first (as EnumWindows): the programs of this
// desktop session are their owners.
std::vector<WindowHandle> enum_windows();

// Posts without waiting for the receiver. False when the window is gone, its
// queue is full, or its owner is no longer the process it was found with.
bool post_message(const WindowHandle& window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam);

// The process that owns the window (as GetWindowThreadProcessId); 0 when gone.
pid_t window_process_id(const WindowHandle& window);

// Full path of a running process's program (/proc/<pid>/exe); nothing when it
// cannot be read or the program file has been deleted.
std::optional<std::string> process_image_path(pid_t pid);

// Windows program names ("Quorvane.exe") as the files are called here ("Quorvane").
std::string native_executable_name(const std::string& windows_name);

}  // namespace quorvane::platform
