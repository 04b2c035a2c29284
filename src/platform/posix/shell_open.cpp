#include "platform/shell_open.h"

#include <spdlog/spdlog.h>

#include <system_error>

#include "platform/process_start.h"

namespace quorvane::platform {

bool open_with_default_handler(const std::string& target) {
    if (target.empty() || target.front() == '-') return false;
    try {
        StartRequest request;
        request.argv = {"xdg-open", target};
        start_detached(request);
        return true;
    } catch (const std::system_error& e) {
        // The target may be a local path: it stays out of the log.
        spdlog::warn("No default handler could be started: {}", e.what());
        return false;
    }
}

}  // namespace quorvane::platform
