#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/ipc_protocol.h"
#include "platform/named_mutex.h"
#include "platform/window_messages.h"
#include "support/child_process.h"
#include "support/peer_log.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::platform;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QRVN_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::setenv("QRVN_PEER_OUT", out.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QRVN_RUNTIME_DIR");
        ::unsetenv("QRVN_PEER_OUT");
    }
    TempDir dir;
    fs::path out = dir / "peer.log";
};

}  // namespace

TEST_F(Windows, TwoProcessesExchangePostedMessages) {
    const int child = start_child({helper_path("window_peer"), "serve", "notifier", "TrayNotifierHiddenWindow", "1"});
    ASSERT_TRUE(wait_for_text(out, "ready " + std::to_string(child)));

    const WindowHandle tray = find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt);
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray.owner_pid, child);
    EXPECT_EQ(window_process_id(tray), child);
    EXPECT_FALSE(find_window(std::string("other"), std::nullopt));
    EXPECT_FALSE(find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::string("wrong title")));
    EXPECT_TRUE(find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::string("TrayNotifierHiddenWindow")));
    ASSERT_TRUE(post_message(tray, IpcProtocol::WM_EXIT_TRAY_APP, 0, -5));
    EXPECT_EQ(wait_child(child), 0);
    EXPECT_NE(read_file(out).find("msg 1029 0 -5 " + std::to_string(::getpid())), std::string::npos) << read_file(out);
    EXPECT_FALSE(post_message(tray, IpcProtocol::WM_EXIT_TRAY_APP, 0, 0));  // its window has closed

    // And the other way round, to a window of this process.
    MessageWindow main_window("Qt", IpcProtocol::MAIN_WINDOW_TITLE);
    const auto poster = run_child({helper_path("window_peer"), "post", "Quorvane", "1027", "2"});
    EXPECT_EQ(poster.exit_code, 0);
    pollfd p{main_window.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    const auto message = main_window.receive();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, IpcProtocol::WM_OPEN_PAGE);
    EXPECT_EQ(message->wparam, 2u);
    EXPECT_GT(message->sender_pid, 0);
    EXPECT_NE(message->sender_pid, ::getpid());
    EXPECT_FALSE(main_window.receive());
}

// Same-user processes that connect and stay silent cost the reader nothing:
// a quit posted behind them is read at once, and a late sender is still heard.
TEST_F(Windows, SilentPeersNeitherHoldTheReaderNorHideLaterMessages) {
    MessageWindow window("Qt", IpcProtocol::MAIN_WINDOW_TITLE);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, window.socket_path().c_str(), sizeof addr.sun_path - 1);
    const auto connect_silently = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    std::vector<int> silent;
    for (int i = 0; i < 20; ++i) silent.push_back(connect_silently());
    const int late = connect_silently();
    const WindowHandle handle{window.socket_path(), ::getpid()};
    ASSERT_TRUE(post_message(handle, IpcProtocol::WM_QUIT_MAIN_APP, 0, 0));

    const auto start = std::chrono::steady_clock::now();
    std::optional<ReceivedMessage> quit;
    while (!quit && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) quit = window.receive();
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->message, IpcProtocol::WM_QUIT_MAIN_APP);
    // Twenty silent peers once held the reader for four seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(window.receive());
    pollfd idle{window.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&idle, 1, 0), 0) << "silent peers must not keep waking the reader";

    const struct {
        std::uint32_t message;
        std::uint64_t wparam;
        std::int64_t lparam;
    } __attribute__((packed)) wire{IpcProtocol::WM_OPEN_PAGE, 4, 0};
    ASSERT_EQ(::send(late, &wire, sizeof wire, 0), static_cast<ssize_t>(sizeof wire));
    pollfd ready{window.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 5000), 1);
    const auto page = window.receive();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->message, IpcProtocol::WM_OPEN_PAGE);
    EXPECT_EQ(page->wparam, 4u);
    EXPECT_EQ(page->sender_pid, ::getpid());
    for (int fd : silent) ::close(fd);
    ::close(late);
}

// A flood of silent connections behind a message: only the silent ones make
// room, so the message is still read, and so is one posted after the flood.
TEST_F(Windows, AFloodOfSilentConnectionsNeverPushesOutAMessage) {
    MessageWindow window("Qt", IpcProtocol::MAIN_WINDOW_TITLE);
    const WindowHandle handle{window.socket_path(), ::getpid()};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, window.socket_path().c_str(), sizeof addr.sun_path - 1);
    ASSERT_TRUE(post_message(handle, IpcProtocol::WM_QUIT_MAIN_APP, 0, 0));
    std::vector<ReceivedMessage> heard;
    const auto drain = [&] {
        while (auto m = window.receive()) heard.push_back(*m);
    };
    std::vector<int> silent;
    while (silent.size() < 200) {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            silent.push_back(fd);
            continue;
        }
        // The listening queue is full: the reader takes what waits, as its loop would.
        ASSERT_EQ(errno, EAGAIN);
        ::close(fd);
        drain();
    }
    drain();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, IpcProtocol::WM_QUIT_MAIN_APP);
    ASSERT_TRUE(post_message(handle, IpcProtocol::WM_OPEN_PAGE, 2, 0));
    drain();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].message, IpcProtocol::WM_OPEN_PAGE);
    for (int fd : silent) ::close(fd);
}

TEST_F(Windows, StaleSocketOfAnEndedProcessIsNoWindow) {
    // A window whose process died without cleaning up leaves its socket file.
    const fs::path folder = window_runtime_folder();
    MessageWindow probe("notifier", "x");
    const fs::path stale = folder / (probe.socket_path().filename().string().substr(0, 34) + "1-0.sock");
    {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(stale));
    // Both files may carry the same coarse timestamp; make the stale one the newer
    // so the lookup meets it before the live window.
    fs::last_write_time(stale, fs::last_write_time(probe.socket_path()) + std::chrono::seconds(1));
    const WindowHandle found = find_window(std::string("notifier"), std::string("x"));
    EXPECT_EQ(found.socket, probe.socket_path());  // the live one, not the stale one
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(Windows, NoWindowWhenNothingListens) {
    EXPECT_FALSE(find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt));
    EXPECT_FALSE(post_message(WindowHandle{}, 1, 0, 0));
    EXPECT_EQ(window_process_id(WindowHandle{}), 0);
}

TEST_F(Windows, RuntimeFolderIsPrivate) {
    const fs::path open_folder = dir / "open";
    fs::create_directory(open_folder);
    ::chmod(open_folder.c_str(), 0777);
    ::setenv("QRVN_RUNTIME_DIR", open_folder.c_str(), 1);
    window_runtime_folder();
    struct stat st {};
    ::stat(open_folder.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::create_directory_symlink(open_folder, dir / "link");
    ::setenv("QRVN_RUNTIME_DIR", (dir / "link").c_str(), 1);
    EXPECT_THROW(window_runtime_folder(), std::system_error);
    EXPECT_FALSE(find_window(std::nullopt, std::string("Quorvane")));
    EXPECT_THROW(MessageWindow("a", "b"), std::system_error);
}

// Each simulated root is a machine of its own: its windows and its named
// mutexes live apart from another root's of the same Linux account.
TEST(WindowRuntimeFolder, BelongsToTheSimulatedRoot) {
    TempDir dir;
    fs::create_directories(dir / "xdg");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::create_directory_symlink(dir / "a", dir / "link-to-a");
    ScopedEnv env({{"QRVN_RUNTIME_DIR", std::nullopt},
                   {"XDG_RUNTIME_DIR", (dir / "xdg").string()},
                   {"QRVN_SIM_ROOT", std::nullopt},
                   {"QRVN_PEER_OUT", (dir / "peer.log").string()}});
    const auto folder_of = [&](const std::optional<fs::path>& root) {
        env.set("QRVN_SIM_ROOT", root ? std::optional<std::string>(root->string()) : std::nullopt);
        return window_runtime_folder();
    };
    const fs::path plain = folder_of(std::nullopt), a = folder_of(dir / "a"), b = folder_of(dir / "b");
    EXPECT_EQ(plain, dir / "xdg" / "quorvane");
    EXPECT_NE(a, b);
    EXPECT_NE(a, plain);
    EXPECT_EQ(a.parent_path(), dir / "xdg");
    EXPECT_EQ(folder_of(dir / "link-to-a"), a);  // the same root by another name

    // A window served under root a is no window for root b, and b's mutex is free.
    env.set("QRVN_SIM_ROOT", (dir / "a").string());
    const int child = start_child({helper_path("window_peer"), "serve", "Qt", "Quorvane", "1"});
    ASSERT_TRUE(wait_for_text(dir / "peer.log", "ready " + std::to_string(child)));
    NamedMutex held("Global\\Quorvane_SingleInstance");
    EXPECT_FALSE(held.already_exists());
    const WindowHandle in_a = find_window(std::nullopt, std::string("Quorvane"));
    EXPECT_EQ(in_a.owner_pid, child);
    env.set("QRVN_SIM_ROOT", (dir / "b").string());
    EXPECT_FALSE(find_window(std::nullopt, std::string("Quorvane")));
    EXPECT_FALSE(NamedMutex("Global\\Quorvane_SingleInstance").already_exists());
    env.set("QRVN_SIM_ROOT", (dir / "a").string());
    EXPECT_TRUE(NamedMutex("Global\\Quorvane_SingleInstance").already_exists());
    ASSERT_TRUE(post_message(in_a, IpcProtocol::WM_QUIT_MAIN_APP, 0, 0));
    EXPECT_EQ(wait_child(child), 0);

    // Looking for windows of a root that has none leaves no folder behind.
    env.set("QRVN_SIM_ROOT", (dir / "c").string());
    EXPECT_FALSE(find_window(std::nullopt, std::string("Quorvane")));
    EXPECT_TRUE(enum_windows().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "xdg"), fs::directory_iterator()), 3);
}

TEST(ProcessImage, IsTheRunningProgramAndNamesDropExe) {
    EXPECT_EQ(process_image_path(::getpid()), fs::read_symlink("/proc/self/exe").string());
    EXPECT_FALSE(process_image_path(0));
    EXPECT_EQ(native_executable_name("Quorvane.exe"), "Quorvane");
    EXPECT_EQ(native_executable_name("notifier.EXE"), "notifier");
    EXPECT_EQ(native_executable_name("Mirkwell"), "Mirkwell");
}
