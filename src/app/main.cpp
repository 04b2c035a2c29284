// Entry of the main program.

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/entry.h"
#include "base/app_logger.h"
#include "base/config.h"

namespace {

std::filesystem::path installation_folder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quorvane;
    AppLogger::initialize();

    const auto app_dir = installation_folder();
    auto notifier = verify_companion(app_dir / Config::TRAY_APP_EXE, app_dir / Config::TRAY_APP_SIG, "Tray application");
    auto crash_reporter = verify_companion(app_dir / Config::MIRKWELL_EXE, app_dir / Config::MIRKWELL_SIG, "Crash reporter");
    (void)notifier;
    (void)crash_reporter;

    const CommandLine command_line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (command_line.outcome == CommandLine::Outcome::Help) {
        std::fputs(command_line.text.c_str(), stdout);
        return EXIT_HELP;
    }
    if (command_line.outcome == CommandLine::Outcome::UsageError) {
        std::fputs(command_line.text.c_str(), stderr);
        return EXIT_USAGE_ERROR;
    }

    if (!acquire_single_instance_lock()) {
        return 0;
    }

    QApplication app(argc, argv);
    return 0;
}
