// Time from process start to the main program's first shown frame, and to the
// end of its heavy load, against a bare Qt Widgets program that shows an empty
// 1100 x 640 window, in one run. Goal: the first frame within 1.5 times the
// bare program's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("qrvn-bench-startup-" + std::to_string(::getpid()));
        fs::create_directories(d / "AppData" / "Roaming");
        fs::create_directories(d / "run");
        fs::permissions(d / "run", fs::perms::owner_all, fs::perm_options::replace);
        return d;
    }();
    return dir;
}

// Starts `program`, reads its stderr until the line `marker` and returns the
// seconds since the start; the process is then ended.
double seconds_to_marker(const std::string& program, const std::string& marker) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    std::vector<std::string> env_text = {"QT_QPA_PLATFORM=offscreen", "QRVN_STARTUP_TRACE=1",
                                         "APPDATA=" + (scratch() / "AppData" / "Roaming").string(),
                                         "QRVN_RUNTIME_DIR=" + (scratch() / "run").string(),
                                         "QRVN_API_BASE=https://127.0.0.1:9"};
    for (const char* name : {"PATH", "HOME"})
        if (const char* value = std::getenv(name)) env_text.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    double seconds = -1;
    if (rc == 0) {
        std::string seen;
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(n));
            if (seen.find(marker + "\n") != std::string::npos) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(pipe_fds[0]);
    return seconds;
}

void run(benchmark::State& state, const std::string& program, const std::string& marker) {
    for (auto _ : state) {
        const double seconds = seconds_to_marker(program, marker);
        if (seconds < 0) {
            state.SkipWithError(("no '" + marker + "' from " + program).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_BareWindowFirstFrame(benchmark::State& state) { run(state, QRVN_BENCH_MINIMAL_WINDOW, "first-frame"); }
void BM_QuorvaneFirstFrame(benchmark::State& state) { run(state, QRVN_BENCH_QUORVANE, "first-frame"); }
void BM_QuorvaneHeavyLoadDone(benchmark::State& state) { run(state, QRVN_BENCH_QUORVANE, "loaded"); }

BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QuorvaneFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QuorvaneHeavyLoadDone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
