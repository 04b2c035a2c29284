#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/posix/folder_removal.h"
#include "platform/private_files.h"
#include "platform/private_temp_folder.h"

namespace quorvane::platform {
namespace {

using Clock = std::chrono::system_clock;

Clock::time_point time_of(const struct timespec& t) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                         std::chrono::nanoseconds(t.tv_nsec)));
}

// When this process started, rounded down to the system's clock tick.
std::optional<Clock::time_point> process_start() {
    std::ifstream stat_file("/proc/self/stat");
    std::string line;
    if (!std::getline(stat_file, line)) return std::nullopt;
    const auto name_end = line.rfind(')');  // the program's name may hold blanks and parentheses
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(name_end + 1));
    std::string field;
    // The start, in ticks since boot, is the 22nd field; the 3rd comes first after the name.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    if (!fields) return std::nullopt;
    const long long ticks = std::stoll(field);
    const long per_second = ::sysconf(_SC_CLK_TCK);
    struct timespec real {
    }, since_boot{};
    if (per_second <= 0 || ::clock_gettime(CLOCK_REALTIME, &real) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0)
        return std::nullopt;
    const auto boot = time_of(real) - (time_of(since_boot) - Clock::time_point());
    return boot + std::chrono::duration_cast<Clock::duration>(
                      std::chrono::seconds(ticks / per_second) +
                      std::chrono::nanoseconds(ticks % per_second * 1'000'000'000LL / per_second));
}

}  // namespace

std::size_t PrivateTempFolder::remove_stale(std::optional<Clock::time_point> older_than) {
    std::size_t removed = 0;
    try {
        const std::string prefix = program_prefix();
        if (prefix.empty()) return 0;
        if (!older_than) older_than = process_start();
        if (!older_than) return 0;
        const auto temp = system_temp_folder();
        const int dir = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return 0;
        const std::unique_ptr<const int, void (*)(const int*)> closing(&dir, [](const int* fd) { ::close(*fd); });
        for (const auto& name : detail::entry_names(dir)) {
            if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
            struct stat st {};
            if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
                st.st_uid != ::geteuid())
                continue;
            // Changed since the start: a folder of a run that is still going.
            if (time_of(st.st_mtim) >= *older_than || time_of(st.st_ctim) >= *older_than) continue;
            if (detail::remove_folder_at(dir, name, st)) ++removed;
            else
                spdlog::warn("A stale temporary folder could not be removed whole: {}", (temp / name).string());
        }
    } catch (const std::exception& e) {
        spdlog::warn("Stale temporary folders were not all looked at: {}", e.what());
    }
    return removed;
}

}  // namespace quorvane::platform
