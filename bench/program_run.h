#pragma once
// Starting a program for the start-up and memory benchmarks: its stderr is
// read for the marker lines it prints (QRVN_STARTUP_TRACE), in a scratch
// simulated root, against an unreachable backend unless the caller names one.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvane::bench {

inline const std::filesystem::path& run_scratch() {
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("qrvn-bench-run-" + std::to_string(::getpid()));
        fs::create_directories(d / "AppData" / "Roaming");
        fs::create_directories(d / "AppData" / "Local");
        fs::create_directories(d / "run");
        fs::permissions(d / "run", fs::perms::owner_all, fs::perm_options::replace);
        return d;
    }();
    return dir;
}

// The main program leaves its tray program running, as it should; the
// benchmark ends it (only a notifier of its own scratch root) and removes the root.
inline void end_run_scratch() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::ifstream lock(run_scratch() / "AppData" / "Roaming" / "Halvenstrand" / "Quorvane" / "app.lock");
    int pid = 0;
    if (lock >> pid && pid > 0) {
        const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
        if (exe.ends_with("/notifier")) ::kill(pid, SIGKILL);
    }
    fs::remove_all(run_scratch(), ec);
}

class ProgramRun {
public:
    // `extra_env` is added to the environment below and wins over it.
    ProgramRun(const std::string& program, std::vector<std::string> args = {},
               const std::map<std::string, std::string>& extra_env = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        const auto& s = run_scratch();
        std::map<std::string, std::string> vars = {{"QT_QPA_PLATFORM", "offscreen"},
                                                   {"QRVN_STARTUP_TRACE", "1"},
                                                   {"APPDATA", (s / "AppData" / "Roaming").string()},
                                                   {"LOCALAPPDATA", (s / "AppData" / "Local").string()},
                                                   {"QRVN_RUNTIME_DIR", (s / "run").string()},
                                                   {"QRVN_API_BASE", "https://127.0.0.1:9"}};
        for (const char* name : {"PATH", "HOME", "XDG_RUNTIME_DIR"})
            if (const char* value = std::getenv(name)) vars[name] = value;
        for (const auto& [name, value] : extra_env) vars[name] = value;
        std::vector<std::string> env;
        for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        start_ = std::chrono::steady_clock::now();
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~ProgramRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Reads until the line `marker`; the seconds from the start to each
    // marker line seen on the way, -1 for `marker` when it never came.
    double seconds_to(const std::string& marker) {
        if (auto it = seen_.find(marker); it != seen_.end()) return it->second;
        char buffer[512];
        ssize_t n = 0;
        while (pid_ > 0 && (n = ::read(out_, buffer, sizeof buffer)) > 0) {
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
            text_.append(buffer, static_cast<size_t>(n));
            for (std::size_t end; (end = text_.find('\n')) != std::string::npos; text_.erase(0, end + 1))
                seen_.emplace(text_.substr(0, end), now);
            if (auto it = seen_.find(marker); it != seen_.end()) return it->second;
        }
        return -1;
    }
    // The number on the line "<name> <number>" read so far, -1 when none came.
    double value_of(const std::string& name) const {
        for (const auto& [line, at] : seen_)
            if (line.starts_with(name + " ")) return std::strtod(line.c_str() + name.size() + 1, nullptr);
        return -1;
    }
    // Keeps reading (and discarding) its output for `seconds`, so a program
    // that logs to stderr never blocks on a full pipe.
    void drain_for(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[4096];
        for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
            pollfd fd{out_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            if (::poll(&fd, 1, static_cast<int>(left) + 1) > 0 && ::read(out_, buffer, sizeof buffer) <= 0) {
                std::this_thread::sleep_until(until);
                return;
            }
        }
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::string text_;
    std::map<std::string, double> seen_;
};

}  // namespace quorvane::bench
