// Measuring and emptying a folder of 100,000 small files with the cleaner's
// link-safe walk, against `du -sb` and `find -delete` on a copy of the same tree,
// in one run. Everything lives in a simulated machine in a temporary folder.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/folder_tree.h"

// Times two jobs on a large tree of small files, measuring its size and emptying it, each against
// a standard command-line tool. A pattern tree is built once and the benchmarks work on a copy of
// it. All four go through timed_runs, which renews the copy once for measuring, as that leaves the
// files alone, and before each iteration for emptying. The fastest times collect in two globals,
// from which main prints the ratios at the end.
extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr int kFolders = 100, kSubfolders = 10, kFilesEach = 100;  // 100,000 files

// Takes the list by value because posix_spawnp wants writable strings, and `argv` points into this
// copy. The first entry names the program, so the list must not be empty. True means that the
// program started and exited normally with code 0.
bool spawn_quietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is dropped; error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                    waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

// Owns `base` and all below it. `pattern` stays untouched after the build, and `target`, the copy,
// is what gets measured and emptied.
struct Machine {
    fs::path base, root, pattern, target;
    Machine() {
        std::string dir = (fs::temp_directory_path() / "qrvn-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        base = dir;
        root = base / "sim";
        pattern = base / "pattern";
        target = root / "Windows" / "Temp";
        ::setenv("QRVN_SIM_ROOT", root.c_str(), 1);
        // Makes only the parent, because cp has to create the target itself.
        fs::create_directories(target.parent_path());
        build();
    }
    ~Machine() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // Small files of 64 to 575 bytes, a hundred to a folder, two levels deep.
    void build() {
        // Long enough for the largest file, 575 bytes.
        std::string text(600, 'x');
        int n = 0;
        for (int i = 0; i < kFolders; ++i) {
            for (int j = 0; j < kSubfolders; ++j) {
                const fs::path folder = pattern / ("app" + std::to_string(i)) / ("cache" + std::to_string(j));
                fs::create_directories(folder);
                // `n` runs on across all folders, so sizes cycle through the whole tree: file 0
                // gets 64 bytes, file 511 gets 575 and file 512 gets 64 again.
                for (int k = 0; k < kFilesEach; ++k, ++n) {
                    const std::string name = (folder / ("f" + std::to_string(k) + ".tmp")).string();
                    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (fd < 0 || ::write(fd, text.data(), 64 + n % 512) < 0) std::abort();
                    ::close(fd);
                }
            }
        }
    }
    // A fresh copy of the pattern as the folder to measure and empty.
    void refill() {
        std::error_code ec;
        // Given an existing target folder, cp would put the pattern inside it rather than in its
        // place, so the old copy has to go first.
        fs::remove_all(target, ec);
        if (!spawn_quietly({"cp", "-a", pattern.string(), target.string()})) std::abort();
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

// Fastest times in seconds of one job, with 0 for a side that has not run.
struct Best {
    double ours = 0, baseline = 0;
};
Best measuring, emptying;

double timed(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void keep_best(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

// Times `run` once per iteration, on a fresh copy of the tree when `refill_each`;
// `run` tells whether the work was done.
void timed_runs(benchmark::State& state, double& best, bool refill_each, const std::function<bool()>& run) {
    Machine& m = machine();
    if (!refill_each) m.refill();
    for (auto _ : state) {
        if (refill_each) {
            // Keeps the copying out of the library's own timers; the time reported by hand spans
            // just the call to `run`.
            state.PauseTiming();
            m.refill();
            state.ResumeTiming();
        }
        bool ok = false;
        const double s = timed([&] { ok = run(); });
        if (!ok) state.SkipWithError("the work was not done");
        state.SetIterationTime(s);
        keep_best(best, s);
    }
}

void BM_FolderSize(benchmark::State& state) {
    // The tree is known to hold data, so a size of zero counts as a failure.
    timed_runs(state, measuring.ours, false, [] { return quorvane::platform::folder_tree_size(machine().target) > 0; });
}

void BM_DuSb(benchmark::State& state) {
    timed_runs(state, measuring.baseline, false, [] {
        return spawn_quietly({"du", "-sb", machine().target.string()});
    });
}

void BM_ClearFolder(benchmark::State& state) {
    // Success needs both a positive result and a folder that is really empty. The emptiness check
    // is inside the timed call here and in the find benchmark, so it weighs on both.
    timed_runs(state, emptying.ours, true, [] {
        return quorvane::platform::clear_folder_tree(machine().target) > 0 && fs::is_empty(machine().target);
    });
}

void BM_FindDelete(benchmark::State& state) {
    timed_runs(state, emptying.baseline, true, [] {
        // With -mindepth 1 find keeps the folder itself, which the check that follows needs.
        return spawn_quietly({"find", machine().target.string(), "-mindepth", "1", "-delete"}) &&
               fs::is_empty(machine().target);
    });
}

BENCHMARK(BM_FolderSize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DuSb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClearFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the tree up front, but after the argument check, so a mistyped option does not cost
    // 100,000 files.
    machine();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Either side is still zero when a filter left its benchmark out, and then no ratio is
    // printed.
    if (measuring.ours > 0 && measuring.baseline > 0)
        std::printf("folder size / du -sb (best of each): %.2f (goal: at most 1.50)\n",
                    measuring.ours / measuring.baseline);
    if (emptying.ours > 0 && emptying.baseline > 0)
        std::printf("clear folder / find -delete (best of each): %.2f (goal: at most 1.50)\n",
                    emptying.ours / emptying.baseline);
    return 0;
}
