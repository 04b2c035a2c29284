#include "platform/local_time.h"

namespace quorvane::platform {

std::optional<std::tm> local_time_of(std::time_t when) {
    std::tm local{};
    if (::localtime_s(&local, &when) != 0) return std::nullopt;
    return local;
}

std::optional<std::tm> local_from_utc(std::tm utc) {
    const std::time_t when = ::_mkgmtime(&utc);
    if (when == static_cast<std::time_t>(-1)) return std::nullopt;
    return local_time_of(when);
}

}  // namespace quorvane::platform
