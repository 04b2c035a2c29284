// Entry of the main program.

#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/entry.h"
#include "app/main_window.h"
#include "base/app_logger.h"
#include "base/assets.h"
#include "base/config.h"
#include "ui/fonts.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

namespace {

quorvane::Vantrelle* _main_window_reference = nullptr;

std::filesystem::path installation_folder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quorvane;
    ui::load_resources();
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

    QuorvaneApplication app(argc, argv);
    app.setWindowIcon(QIcon(QString::fromUtf8(assets::APP_ICON.data(), assets::APP_ICON.size())));
    ui::install_font_substitutions();

    Vantrelle window(command_line.auto_scan, command_line.pending_action);
    _main_window_reference = &window;
    window.center_window();
    styles::apply_dark_theme(&window);
    window.show();
    QTimer::singleShot(0, &window, &Vantrelle::run_startup_checks);
    QTimer::singleShot(5000, [] { AppLogger::clean_old_logs(); });

    const int code = app.exec();
    _main_window_reference = nullptr;
    return code;
}
