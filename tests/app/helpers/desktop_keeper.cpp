// A virtual desktop for one test and the program on it, gone with the test:
//   desktop_keeper <exit-code file> <program> [args...]
// Starts Xvfb on a free display (1280x800x24) and the program on it, and
// writes the program's exit code to the file when it ends. Standard input is
// the test's end of a pipe: when it closes, because the test ended, failed or
// was killed, every process started under the keeper is killed and the X
// server stopped. The keeper adopts the orphans among them (a child
// subreaper), so the companions a program starts detached stay in reach.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t start(std::vector<std::string> argv, int keep_fd = -1) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Without the keeper, nothing of the desktop is left standing.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) ::close(fd);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Every live process below the keeper, by the parent links in /proc.
std::set<pid_t> descendants() {
    std::map<pid_t, pid_t> parent;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the command may hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || state == 'Z') continue;
        parent[std::stoi(name)] = ppid;
    }
    std::set<pid_t> below;
    for (const auto& [pid, ppid] : parent) {
        std::set<pid_t> seen;
        for (pid_t up = ppid; up > 1 && seen.insert(up).second;) {
            if (up == ::getpid()) {
                below.insert(pid);
                break;
            }
            const auto it = parent.find(up);
            if (it == parent.end()) break;
            up = it->second;
        }
    }
    return below;
}

void reap(pid_t program, const fs::path& exit_file) {
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
        if (pid != program) continue;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const fs::path part = exit_file.string() + ".part";
        std::ofstream(part) << code << "\n";
        std::error_code ec;
        fs::rename(part, exit_file, ec);
    }
}

// The programs go first, at once; the X server last and gently, so it
// removes its lock and socket.
void end_all(pid_t xvfb, pid_t program, const fs::path& exit_file) {
    for (int round = 0; round < 100; ++round) {
        std::set<pid_t> left = descendants();
        left.erase(xvfb);
        if (left.empty()) break;
        for (pid_t pid : left) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reap(program, exit_file);
    }
    if (xvfb > 0 && ::kill(xvfb, SIGTERM) == 0) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (::waitpid(xvfb, nullptr, WNOHANG) == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::kill(xvfb, SIGKILL) == 0) ::waitpid(xvfb, nullptr, 0);
    }
    reap(program, exit_file);
}

volatile sig_atomic_t told_to_end = 0;

void on_end_signal(int) { told_to_end = 1; }

bool test_gone(int timeout_ms) {
    pollfd control{0, POLLIN, 0};
    if (::poll(&control, 1, timeout_ms) <= 0) return told_to_end != 0;
    char byte;
    return ::read(0, &byte, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: desktop_keeper <exit-code file> <program> [args...]\n");
        return 2;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Ctrl-C or a kill of the keeper itself clears the desktop too.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, on_end_signal);
    const fs::path exit_file = argv[1];

    // Xvfb picks a free display itself and names it once it takes connections.
    int display_pipe[2];
    if (::pipe(display_pipe) != 0) return 1;
    const pid_t xvfb = start({"/usr/bin/Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                              "1280x800x24", "-nolisten", "tcp"},
                             display_pipe[1]);
    ::close(display_pipe[1]);
    std::string display;
    for (char c; ::read(display_pipe[0], &c, 1) == 1 && c != '\n';) display += c;
    ::close(display_pipe[0]);
    if (display.empty()) {
        std::fprintf(stderr, "desktop_keeper: Xvfb gave no display\n");
        end_all(xvfb, 0, exit_file);
        return 1;
    }
    ::setenv("DISPLAY", (":" + display).c_str(), 1);

    const pid_t program = start(std::vector<std::string>(argv + 2, argv + argc));
    while (!test_gone(200)) reap(program, exit_file);
    end_all(xvfb, program, exit_file);
    return 0;
}
