#include "platform/program_file.h"

#include <system_error>

namespace quorvane::platform {

bool make_program_startable(const std::filesystem::path& program, std::string* error) {
    std::error_code ec;
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, ec);
    if (ec && error) *error = ec.message();
    return !ec;
}

std::optional<std::filesystem::path> running_program_file() {
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec || !std::filesystem::is_regular_file(exe, ec)) return std::nullopt;
    return exe;
}

}  // namespace quorvane::platform
