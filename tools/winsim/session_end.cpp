#include "session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/command_runner.h"
#include "platform/window_messages.h"

extern char** environ;

namespace quorvane::winsim {
namespace {

using nlohmann::json;
using Clock = std::chrono::system_clock;

// How long a program has to close before it is ended, as Windows waits for a
// program that does not close by itself.
constexpr int kGraceSeconds = 5;
constexpr auto kPoll = std::chrono::milliseconds(100);

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The process's start time in clock ticks since boot (field 22 of its stat
// line), which tells it from a later process under the same id; nothing for a
// process that has gone or is only a zombie.
std::optional<unsigned long long> start_time(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") return std::nullopt;
    std::string skip;
    for (int field = 4; field < 22; ++field) fields >> skip;  // ppid .. itrealvalue
    unsigned long long start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}

bool still_running(const json& program) {
    const pid_t pid = program.value("pid", 0);
    const auto start = pid > 0 ? start_time(pid) : std::nullopt;
    return start && *start == program.value("start", 0ULL);
}

std::string new_token() {
    std::random_device random;
    std::ostringstream out;
    out << std::hex << random() << random();
    return out.str();
}

// The schedule of this token, or nothing when it was aborted or replaced (or
// the root has gone).
std::optional<json> schedule_of(const std::string& token) {
    try {
        const SimMachine machine = SimMachine::load();
        const auto it = machine.data().find("session_end");
        if (it == machine.data().end() || !it->is_object() || it->value("token", "") != token) return std::nullopt;
        return *it;
    } catch (const SimError&) {
        return std::nullopt;
    }
}

}  // namespace

json schedule_session_end(int seconds) {
    json programs = json::array();
    std::set<pid_t> seen;
    for (const auto& window : platform::enum_windows()) {
        const auto start = start_time(window.owner_pid);
        if (start && window.owner_pid != ::getpid() && seen.insert(window.owner_pid).second)
            programs.push_back({{"pid", window.owner_pid}, {"start", *start}});
    }
    return {{"token", new_token()}, {"due", now_ms() + 1000LL * seconds}, {"programs", programs}};
}

void start_session_end_watcher(const std::string& token) {
    // Its own session and no share of the caller's output pipes, so the caller
    // (the program's command runner) is not kept waiting for it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        // The caller's exit-code file is the caller's: the watcher leaves it alone.
        if (std::strncmp(*e, WIDE_EXIT_CODE_VARIABLE, std::strlen(WIDE_EXIT_CODE_VARIABLE)) != 0 ||
            (*e)[std::strlen(WIDE_EXIT_CODE_VARIABLE)] != '=')
            env_text.emplace_back(*e);
    }
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string name = "winsim", mode = "session-end", id = token;
    char* argv[] = {name.data(), mode.data(), id.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, &attr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw SimError{3, "shutdown: cannot start the restart's timer: " + std::string(std::strerror(rc))};
}

int watch_session_end(const std::string& token) {
    std::optional<json> schedule = schedule_of(token);
    while (schedule && now_ms() < schedule->value("due", 0LL)) {
        std::this_thread::sleep_for(kPoll);
        schedule = schedule_of(token);
    }
    const auto log = [&](const std::string& command) {
        try {
            SimMachine::load().log_invocation("winsim", {"session-end", token}, command);
        } catch (const SimError&) {
            // The root has gone: nobody is left to read the line.
        }
    };
    if (!schedule) {
        log("session_end_aborted");
        return 0;
    }

    // The session ends: each of its programs is asked to close.
    std::vector<json> programs;
    for (const auto& program : schedule->value("programs", json::array()))
        if (still_running(program)) programs.push_back(program);
    for (const auto& program : programs) ::kill(program.value("pid", 0), SIGTERM);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kGraceSeconds);
    const auto any_running = [&] {
        for (const auto& program : programs)
            if (still_running(program)) return true;
        return false;
    };
    while (any_running() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(kPoll);
    for (const auto& program : programs)
        if (still_running(program)) ::kill(program.value("pid", 0), SIGKILL);

    try {
        SimMachine::load().update([&](json& data) {
            const json pending = data.value("pending_restart", json::object());
            json& restarts = data["restarts"];
            if (!restarts.is_array()) restarts = json::array();
            restarts.push_back({{"time", now_ms() / 1000}, {"comment", pending.value("comment", "")}});
            data.erase("pending_restart");
            data.erase("session_end");
        });
    } catch (const SimError&) {
        return 0;
    }
    log("session_end");
    return 0;
}

}  // namespace quorvane::winsim
