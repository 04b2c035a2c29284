// Writing a backup archive of 200 MB of driver files, against `zip -r` on the
// same files at the same deflate level (6), in one run.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/backup_archive.h"

// Builds one repeatable tree of driver-like files, then times two ways of zipping it: the
// program's own archive writer and the zip tool in a child process. Both benchmarks read the same
// tree, take their times by hand and delete each archive after the clock has stopped. Each leaves
// its fastest time in a global, from which main prints the ratio once the benchmarks are done. The
// tree is a function-local static, built on first use and removed when the program ends.
extern char** environ;

namespace {
namespace fs = std::filesystem;

// 209,715,200 bytes of binaries; the INF texts come on top.
constexpr std::size_t kTotalBytes = 200u << 20;
constexpr int kLevel = 6;

// Owns `base` and everything below it. Archives go to `out`, beside `root` and not inside it, so
// none becomes input for the next run.
struct Tree {
    fs::path base;
    fs::path root;
    fs::path out;
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "qrvn-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        base = pattern;
        root = base / "export";
        out = base / "out";
        fs::create_directories(out);
        build();
    }
    ~Tree() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    // Forty packages of INF text, catalogues and binaries that compress roughly as
    // driver binaries do (about half their size).
    void build() {
        // The fixed seed gives the same sizes and contents on every run.
        std::mt19937_64 gen(42);
        std::vector<char> dictionary(1 << 16);
        for (auto& c : dictionary) c = static_cast<char>(gen());
        const std::size_t per_package = kTotalBytes / 40;
        for (int p = 0; p < 40; ++p) {
            const fs::path folder = root / ("Device " + std::to_string(p) + "_oem" + std::to_string(p + 10) + ".inf");
            fs::create_directories(folder / "x64");
            std::ofstream(folder / ("pkg" + std::to_string(p) + ".inf"))
                << std::string(20000, ';') << "\n[Version]\nSignature=\"$WINDOWS NT$\"\n";
            std::size_t left = per_package;
            for (int f = 0; left > 0; ++f) {
                // Between 1 MiB and just under 4 MiB, cut to what is left, so the binaries of a
                // package add up to exactly 5 MiB.
                const std::size_t size = std::min<std::size_t>(left, (1u << 20) + (gen() % (3u << 20)));
                std::ofstream file(folder / (f % 3 == 0 ? "x64" : ".") / ("drv" + std::to_string(f) + ".sys"),
                                   std::ios::binary);
                std::vector<char> block(4096);
                for (std::size_t done = 0; done < size; done += block.size()) {
                    for (std::size_t i = 0; i < block.size(); i += 8) {
                        const std::uint64_t r = gen();
                        // The first half of each block is random. The second is pieced together
                        // from 8-byte parts of the dictionary, and the modulus keeps each copy
                        // inside it.
                        if (i < block.size() / 2) {
                            std::memcpy(&block[i], &r, 8);
                        } else {
                            std::memcpy(&block[i], &dictionary[(r % (dictionary.size() - 8))], 8);
                        }
                    }
                    // Writes only the rest of the file from its last block, so the size is exact.
                    file.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
                }
                left -= size;
            }
        }
    }
};

Tree& tree() {
    static Tree t;
    return t;
}

// Zero means that no run has been recorded yet.
double best_quorvane = 0, best_zip = 0;

void record(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

void BM_WriteBackupArchive(benchmark::State& state) {
    Tree& t = tree();
    int n = 0;
    for (auto _ : state) {
        // Named number: g++ 12 warns falsely (-Wrestrict) on "literal" + std::to_string(...).
        const std::string number = std::to_string(n++);
        const std::string name = "q" + number + ".zip";
        auto start = std::chrono::steady_clock::now();
        auto result = quorvane::write_backup_archive(
            t.root, t.out, [&](int) { return name; }, [] { return nlohmann::ordered_json::object(); }, {}, kLevel);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        record(best_quorvane, seconds);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        fs::remove(t.out / name);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}

void BM_ZipTool(benchmark::State& state) {
    Tree& t = tree();
    int n = 0;
    for (auto _ : state) {
        const std::string number = std::to_string(n++), level = std::to_string(kLevel);
        const std::string target = (t.out / ("z" + number + ".zip")).string();
        // `args` owns the text that `argv` points into, so it must stay unchanged until the child
        // has been started.
        std::vector<std::string> args = {"zip", "-r", "-q", "-" + level, target, "."};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the child changes folder; with "." as its input, the names in the archive are
        // relative to the tree.
        posix_spawn_file_actions_addchdir_np(&actions, t.root.c_str());
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        // The wait happens only after a successful start, and only a normal exit with code 0
        // counts.
        const bool ok = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ) == 0 &&
                        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        posix_spawn_file_actions_destroy(&actions);
        state.SetIterationTime(seconds);
        record(best_zip, seconds);
        if (!ok) state.SkipWithError("zip failed");
        fs::remove(target);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}

BENCHMARK(BM_WriteBackupArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Comes after the argument check, so a mistyped option ends the program before 200 MB are
    // written.
    tree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter on the command line can leave one benchmark out; its zero must not enter the
    // division. Times of 2.4 s and 2.0 s print 1.20.
    if (best_quorvane > 0 && best_zip > 0) {
        std::printf("backup archive / zip -r (best of each): %.2f (goal: at most 1.20)\n", best_quorvane / best_zip);
    }
    return 0;
}
