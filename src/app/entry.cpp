#include "app/entry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <spdlog/spdlog.h>

#include "base/config.h"
#include "app/runtime_folder.h"

namespace quorvane {

const std::string SINGLE_INSTANCE_MUTEX_NAME = "Global\\" + Config::APP_SAFE_NAME + "_SingleInstance";

namespace {

// Offscreen and minimal platforms have no one to close the box.
bool has_interactive_display() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::string(platform) == "offscreen" || std::string(platform) == "minimal")) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

void show_crash_dialog(const std::string& message) {
    const std::string title = Config::APP_NAME + " - Installation Corrupted";
    const std::string text = Config::APP_NAME +
                             " detected that a required component is missing, corrupted, or has been modified, and "
                             "cannot start safely.\n\nPlease reinstall the application.\n\nDetails: " +
                             message;
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    spdlog::default_logger()->flush();
    if (has_interactive_display()) {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "Quorvane";
            static char* argv[] = {name, nullptr};
            static QApplication* app = new QApplication(argc, argv);
            (void)app;
        }
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }
    std::_Exit(EXIT_FATAL);
}

VerifiedExecutable verify_companion(const std::filesystem::path& exe_path, const std::filesystem::path& sig_path,
                                    const std::string& component_name) {
    std::error_code ec;
    if (!std::filesystem::exists(exe_path, ec)) {
        spdlog::error("{} executable not found: {}", component_name, exe_path.string());
        show_crash_dialog("Critical component missing: " + component_name);
    }
    auto verified = open_verified_executable(exe_path, sig_path, Config::APP_PUBLIC_KEY);
    if (!verified) {
        spdlog::critical("SECURITY ALERT: {} integrity check failed! The file at {} has been modified or replaced.",
                         component_name, exe_path.string());
        show_crash_dialog("Critical component integrity check failed: " + component_name);
    }
    return std::move(*verified);
}

bool acquire_single_instance_lock() {
    // The lock file stands for the named mutex; the descriptor stays open (and
    // the lock held) until the process ends.
    static int instance_mutex = -1;
    std::string file_name = SINGLE_INSTANCE_MUTEX_NAME;
    for (auto& c : file_name)
        if (c == '\\' || c == '/') c = '_';
    const auto folder = runtime_folder();
    if (!folder) return true;  // a failed creation counts as the only instance
    const auto path = *folder / (file_name + ".lock");
    instance_mutex = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (instance_mutex < 0) return true;
    if (::flock(instance_mutex, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    return true;
}

}  // namespace quorvane
