/*
 * Settles the program's data and log folders while static objects are being built, from the
 * environment as it stands at that moment; later changes to the variables affect neither path.
 */
#include "base/app_state.h"

#include <cstdlib>
#include <filesystem>

namespace quorvane {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string join(const std::string& folder, const std::string& name) {
    // Emptiness passes through nested calls; otherwise an unknown base folder would yield a
    // relative path.
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string roaming_app_data_folder() {
    if (auto appdata = env("APPDATA"); !appdata.empty()) return appdata;
    if (auto xdg = env("XDG_CONFIG_HOME"); !xdg.empty()) return xdg;
    if (auto home = env("HOME"); !home.empty()) return join(home, ".config");
    return {};
}

const std::string AppConstants::APP_PATH =
    join(join(roaming_app_data_folder(), Config::APP_COMPANY), AppConstants::APP_FOLDER);
const std::string AppConstants::LOGS_DIR_PATH = join(AppConstants::APP_PATH, "logs");

}  // namespace quorvane
