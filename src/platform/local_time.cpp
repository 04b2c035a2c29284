#include "platform/local_time.h"

#include <iomanip>
#include <sstream>

namespace quorvane {

std::string get_currrent_date(const std::string& pattern, std::chrono::system_clock::time_point when) {
    const std::tm local = platform::local_time_of(std::chrono::system_clock::to_time_t(when)).value_or(std::tm{});
    // put_time takes the caller's pattern as data, with no fixed buffer to outgrow.
    std::ostringstream out;
    out << std::put_time(&local, pattern.c_str());
    return out.str();
}

}  // namespace quorvane
