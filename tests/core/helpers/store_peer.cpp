// A second process on a store, so tests can run two programs on one file:
// store_peer <store> <passphrase> <folder> <name> write <threads> <rows>
// store_peer <store> <passphrase> <folder> <name> read
// It writes <folder>/<name>.ready once its store is open and starts on
// <folder>/go. A writer's threads each commit <rows> rows, opening a new
// connection every few rows, then it writes <name>.done and keeps its store
// open until <folder>/stop. A reader opens, counts and closes its
// connection until <folder>/stop. Every store error goes to stderr.
// Exit codes: 0 fine, 2 usage, 3 the store went to memory, 4 store errors.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database/database.h"
#include "support/fixed_store.h"

namespace fs = std::filesystem;

namespace {

void wait_for_file(const fs::path& file) {
    while (!fs::exists(file)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::mutex g_error_mutex;
std::atomic<int> g_errors{0};

void report(const std::string& what) {
    std::lock_guard lock(g_error_mutex);
    ++g_errors;
    std::cerr << what << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const fs::path folder = argv[3];
    const std::string name = argv[4];
    const std::string mode = argv[5];
    if (mode == "write" && argc != 8) return 2;
    quorvane::StoreSettings settings = quorvane::test::fixed_store(argv[1]);
    settings.key = argv[2];
    quorvane::Database store(std::move(settings));
    if (store.is_fallback_mode()) return 3;
    std::ofstream(folder / (name + ".ready")) << "ready";
    wait_for_file(folder / "go");

    if (mode == "write") {
        const int threads = std::stoi(argv[6]);
        const int rows = std::stoi(argv[7]);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                const std::string thread = name + "/" + std::to_string(t);
                for (int i = 0; i < rows; ++i) {
                    try {
                        store.log_system_event(thread + "/" + std::to_string(i), "INFO");
                    } catch (const std::exception& e) {
                        report(thread + ": " + e.what());
                    }
                    // Threads come and go as workers do: each new one opens its own connection.
                    if (i % 5 == 4) store.close();
                }
                store.close();
            });
        for (auto& writer : writers) writer.join();
        std::ofstream(folder / (name + ".done")) << "done";
    } else {
        store.close();
        while (!fs::exists(folder / "stop")) {
            try {
                store.connection().query("SELECT count(*) FROM system_logs");
            } catch (const std::exception& e) {
                report(std::string("reader: ") + e.what());
            }
            store.close();
        }
    }
    wait_for_file(folder / "stop");
    if (store.is_fallback_mode()) return 3;
    return g_errors.load() ? 4 : 0;
}
