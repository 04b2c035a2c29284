// log_writer <mode> [args]: logs through AppLogger the way the programs do.
//   appdata                      initialize() from APPDATA, one INFO and one WARNING record
//   burst <dir> <tag> <threads> <records> <epoch>
//                                initialize_in(dir, epoch), then every thread writes its records
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/app_logger.h"

using namespace quorvane;

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "appdata") {
        AppLogger::initialize();
        spdlog::info("info record");
        spdlog::warn("warning record");
        spdlog::error("two\nlines");
        return 0;
    }
    if (mode == "burst" && argc == 7) {
        const std::string tag = argv[3];
        const int threads = std::atoi(argv[4]);
        const int records = std::atoi(argv[5]);
        const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(std::atoll(argv[6])));
        AppLogger::initialize_in(argv[2], start);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                // Records of varied length, some longer than any stdio buffer.
                for (int i = 0; i < records; ++i) {
                    const std::size_t pad = (i % 7 == 0) ? 20000 : static_cast<std::size_t>(i % 50);
                    spdlog::warn("{}-{}-{} {}|", tag, t, i, std::string(pad, 'x'));
                    spdlog::info("dropped {}-{}-{}", tag, t, i);
                }
            });
        }
        for (auto& th : pool) th.join();
        return 0;
    }
    return 2;
}
