// A child program of the contract cases, built for each body.
//   contract_child args <words...>           each word as hexadecimal bytes of its UTF-8, one a line
// On Windows every mode first checks that the shell's parser of command lines
// reads the same words as the C runtime (exit 65 when not).
//   contract_child exit <code> <text>        "out" on standard output, <text> on standard error; the
//                                            whole code also goes to the file that QRVN_WIN_EXIT_CODE_FILE
//                                            names, as the simulated Windows tools leave it
//   contract_child env <name>                the variable's value, or "unset"
//   contract_child cwd                       the current folder
//   contract_child copy                      standard input to standard output
//   contract_child wait <ready file>         writes its process id to the file, then waits until it is ended
//   contract_child nest <ready> <inner ready> starts "wait <inner ready>" as a child of its own,
//                                            then does "wait <ready>"
//   contract_child hold-mutex <name> <ready file> <release file>
//                                            takes the named mutex, writes "owned" or "exists"
//                                            to the ready file, ends once the release file exists
//   contract_child window <class> <title> <log>
//                                            a top-level window: "ready <pid>" in the log, then
//                                            "msg <n> <wParam> <lParam>" for every message above
//                                            WM_USER; ends on WM_USER + 4 or after a minute
//   contract_child <anything else>           "started <arguments>" in the file QRVN_PEER_OUT names
//                                            (as a main program that was started)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_mutex.h"

#ifndef _WIN32
#include <poll.h>

#include "platform/window_messages.h"
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <shellapi.h>

#include "platform/win32/wide_text.h"
#else
#include <spawn.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

void make_file(const std::string& path, const std::string& text) {
    const fs::path target(path), partial(path + ".partial");
    std::ofstream(partial, std::ios::binary) << text;
    fs::rename(partial, target);
}

long own_pid() {
#ifdef _WIN32
    return static_cast<long>(::GetCurrentProcessId());
#else
    return static_cast<long>(::getpid());
#endif
}

void append(const std::string& path, const std::string& line) {
    std::ofstream(path, std::ios::binary | std::ios::app) << line << "\n";
}

constexpr std::uint32_t kUser = 0x0400;

#ifdef _WIN32
std::string window_log;

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message > kUser) {
        append(window_log, "msg " + std::to_string(message) + " " + std::to_string(wparam) + " " +
                               std::to_string(static_cast<long long>(lparam)));
        if (message == kUser + 4) ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

int serve_window(const std::string& class_name, const std::string& title, const std::string& log) {
    window_log = log;
    const std::wstring cls = quorvane::platform::to_wide(class_name), text = quorvane::platform::to_wide(title);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls.c_str();
    ::RegisterClassExW(&wc);
    if (!::CreateWindowExW(0, cls.c_str(), text.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           wc.hInstance, nullptr))
        return 70;
    append(log, "ready " + std::to_string(own_pid()));
    ::SetTimer(nullptr, 0, 60000, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        ::DispatchMessageW(&msg);
    }
    return 0;
}
#else
int serve_window(const std::string& class_name, const std::string& title, const std::string& log) {
    quorvane::platform::MessageWindow window(class_name, title);
    append(log, "ready " + std::to_string(own_pid()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{window.fd(), POLLIN, 0};
        ::poll(&p, 1, 100);
        while (const auto m = window.receive()) {
            if (m->message <= kUser) continue;
            append(log, "msg " + std::to_string(m->message) + " " + std::to_string(m->wparam) + " " +
                            std::to_string(m->lparam));
            if (m->message == kUser + 4) return 0;
        }
    }
    return 0;
}
#endif

// A plain child of this process (in its job, in its process group).
bool start_waiting_child(const std::string& self, const std::string& ready) {
#ifdef _WIN32
    std::wstring line = L"\"" + quorvane::platform::to_wide(self) + L"\" wait \"" + quorvane::platform::to_wide(ready) +
                        L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return true;
#else
    std::vector<std::string> words{self, "wait", ready};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
#endif
}

int run(const std::vector<std::string>& args) {
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "args") {
        static const char digits[] = "0123456789abcdef";
        for (std::size_t i = 2; i < args.size(); ++i) {
            std::string hex;
            for (unsigned char c : args[i]) {
                hex += digits[c >> 4];
                hex += digits[c & 15];
            }
            std::printf("%s\n", hex.c_str());
        }
        return 0;
    }
    if (mode == "exit" && args.size() == 4) {
        std::printf("out\n");
        std::fprintf(stderr, "%s", args[3].c_str());
        if (const char* wide = std::getenv("QRVN_WIN_EXIT_CODE_FILE")) std::ofstream(wide) << args[2];
        return std::atoi(args[2].c_str());
    }
    if (mode == "env" && args.size() == 3) {
        const char* value = std::getenv(args[2].c_str());
        std::printf("%s", value ? value : "unset");
        return 0;
    }
    if (mode == "cwd") {
        std::printf("%s", fs::current_path().string().c_str());
        return 0;
    }
    if (mode == "copy") {
        std::cout << std::cin.rdbuf();
        return 0;
    }
    if (mode == "wait" && args.size() == 3) {
        make_file(args[2], std::to_string(own_pid()));
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (mode == "nest" && args.size() == 4) {
        if (!start_waiting_child(args[0], args[3])) return 71;
        return run({args[0], "wait", args[2]});
    }
    if (mode == "hold-mutex" && args.size() == 5) {
        const quorvane::platform::NamedMutex mutex(args[2]);
        make_file(args[3], mutex.already_exists() ? "exists" : "owned");
        while (!fs::exists(args[4])) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    if (mode == "window" && args.size() == 5) return serve_window(args[2], args[3], args[4]);
    std::string line = "started";
    for (std::size_t i = 1; i < args.size(); ++i) line += " " + args[i];
    if (const char* peer = std::getenv("QRVN_PEER_OUT")) append(peer, line);
    return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(quorvane::platform::from_wide(argv[i]));
    // The shell's parser must read the line as the C runtime did.
    int count = 0;
    wchar_t** shell = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    bool same = shell && count == argc;
    for (int i = 1; same && i < argc; ++i) same = std::wstring(shell[i]) == argv[i];
    if (shell) ::LocalFree(shell);
    if (!same) {
        std::fprintf(stderr, "the shell's parser reads other arguments\n");
        return 65;
    }
    return run(args);
}
#else
int main(int argc, char** argv) { return run(std::vector<std::string>(argv, argv + argc)); }
#endif
