#include "base/dates.h"

#include <ctime>

namespace quorvane {

std::string get_currrent_date(const std::string& pattern, std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[256];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &local);
    return std::string(buffer, n);
}

}  // namespace quorvane
