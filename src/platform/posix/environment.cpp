#include "platform/environment.h"

#include <cstdlib>

namespace quorvane::platform {

std::optional<std::string> environment_folder(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> user_home_folder() {
    if (auto profile = environment_folder("USERPROFILE")) return profile;
    return environment_folder("HOME");
}

}  // namespace quorvane::platform
