#include "platform/program_file.h"

#include <system_error>

namespace quorvane::platform {

bool make_program_startable(const std::filesystem::path& program, std::string* error) {
    std::error_code ec;
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, ec);
    if (ec && error) *error = ec.message();
    return !ec;
}

}  // namespace quorvane::platform
