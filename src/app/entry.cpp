/*
 * Holds the steps around the main program's run. The companion checks either hand back an opened,
 * verified program or end the process through the fatal box. The instance lock tells whether to go
 * on or to pass the action to the running window. The checked tray program is what
 * start_notifier_if_absent launches, and the later functions deal with quitting. The main program
 * and the tray program find each other's windows by title or class and talk through posted
 * messages; failures there are logged and do not stop the caller.
 */
#include "app/entry.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>
#include <spdlog/spdlog.h>

#include "base/config.h"
#include "app/main_window.h"
#include "base/app_state.h"
#include "base/ipc_protocol.h"
#include "platform/launch_auth.h"
#include "core/database/database.h"
#include "platform/named_mutex.h"
#include "platform/session_end.h"
#include "platform/tray_ipc.h"
#include "platform/window_messages.h"

namespace quorvane {

const std::string SINGLE_INSTANCE_MUTEX_NAME = "Global\\" + Config::APP_SAFE_NAME + "_SingleInstance";

namespace {

// Offscreen and minimal platforms have no one to close the box.
bool has_interactive_display() {
    // An unset variable gives null and is skipped; the display variables then decide.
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
    // The text goes to stderr and the log is flushed before the box, because the box waits for the
    // user and _Exit flushes nothing afterwards.
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    spdlog::default_logger()->flush();
    if (has_interactive_display()) {
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv for as long as it lives, so they are
            // static and not locals of this block.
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
    // Ends the process without running static destructors or exit handlers, whatever state the
    // start had reached.
    std::_Exit(EXIT_FATAL);
}

namespace {

// A failed check (`verified` empty) logs and shows the fatal box; a missing file
// counts before a bad signature.
VerifiedExecutable companion_verdict(std::optional<VerifiedExecutable> verified, const std::filesystem::path& exe_path,
                                     const std::string& component_name) {
    // With an error code, exists returns false instead of throwing, so a path that cannot be
    // examined is reported as missing.
    std::error_code ec;
    if (!verified && !std::filesystem::exists(exe_path, ec)) {
        spdlog::error("{} executable not found: {}", component_name, exe_path.string());
        show_crash_dialog("Critical component missing: " + component_name);
    }
    if (!verified) {
        spdlog::critical("SECURITY ALERT: {} integrity check failed! The file at {} has been modified or replaced.",
                         component_name, exe_path.string());
        show_crash_dialog("Critical component integrity check failed: " + component_name);
    }
    // Reached only with a value, since show_crash_dialog does not return.
    return std::move(*verified);
}

}  // namespace

VerifiedExecutable verify_companion(const std::filesystem::path& exe_path, const std::filesystem::path& sig_path,
                                    const std::string& component_name) {
    return companion_verdict(open_verified_executable(exe_path, sig_path, Config::APP_PUBLIC_KEY), exe_path,
                             component_name);
}

VerifiedExecutable verify_companions(const std::filesystem::path& app_dir) {
    const auto tray_exe = companion_exe(app_dir, Config::TRAY_APP_EXE);
    const auto reporter_exe = companion_exe(app_dir, Config::MIRKWELL_EXE);
    const auto reporter_sig = companion_sig(app_dir, Config::MIRKWELL_EXE);
    std::error_code ec;
    // Without the tray program the crash reporter is not looked at.
    if (!std::filesystem::exists(tray_exe, ec)) return verify_companion(tray_exe, {}, "Tray application");
    // Each check reads and hashes a whole program file: the crash reporter's
    // runs beside the tray program's, and the verdicts are taken in order.
    std::future<std::optional<VerifiedExecutable>> reporter;
    // If no thread can be started, `reporter` stays without a state, and valid() below then
    // selects the check on this thread.
    try {
        // launch::async forces a real thread; the default policy could put the work off until
        // get(). The paths are captured by copy, so the task does not depend on this function's
        // locals.
        reporter = std::async(std::launch::async, [reporter_exe, reporter_sig] {
            return open_verified_executable(reporter_exe, reporter_sig, Config::APP_PUBLIC_KEY);
        });
    } catch (const std::system_error&) {
        // No thread to spare: one after the other.
    }
    // A failure here ends the process at once, without waiting for the other check, so a bad tray
    // program is the one reported when both are bad.
    VerifiedExecutable tray =
        verify_companion(tray_exe, companion_sig(app_dir, Config::TRAY_APP_EXE), "Tray application");
    // get() waits for the thread and rethrows anything the check threw there.
    if (reporter.valid()) companion_verdict(reporter.get(), reporter_exe, "Crash reporter");
    else
        verify_companion(reporter_exe, reporter_sig, "Crash reporter");
    return tray;
}

bool acquire_single_instance_lock() {
    // Held until the process ends.
    static std::unique_ptr<platform::NamedMutex> instance_mutex;
    try {
        // The static pointer keeps the mutex alive after the return; a local one would give up the
        // lock as soon as the function ended.
        instance_mutex = std::make_unique<platform::NamedMutex>(SINGLE_INSTANCE_MUTEX_NAME);
    } catch (const std::exception& e) {
        spdlog::warn("Single-instance lock unavailable: {}", e.what());
        return true;  // a failed creation counts as the only instance
    }
    return !instance_mutex->already_exists();
}

void forward_action_to_running_instance(std::optional<int> pending_action) {
    try {
        const User32& user32 = configure_ipc_argtypes();
        // Searches by title alone, with no class, so the main window's title has to stay equal to
        // this constant.
        const auto hwnd = user32.FindWindowW(std::nullopt, IpcProtocol::MAIN_WINDOW_TITLE);
        if (!hwnd) {
            spdlog::warn(
                "Another instance is running (single-instance lock held) but its window could not be located via "
                "FindWindowW - nothing to forward the tray action to. Something may be overwriting the window title "
                "that the main window sets.");
            return;
        }
        // Restoring comes before raising, as a minimized window would not be opened by
        // SetForegroundWindow alone.
        user32.ShowWindow(hwnd, Win32Const::SW_RESTORE);
        user32.SetForegroundWindow(hwnd);
        if (pending_action) {
            // The action's number travels as the message's first parameter. Posting does not wait
            // for the other process to handle it; without an action the window is only brought up.
            user32.PostMessageW(hwnd, IpcProtocol::WM_OPEN_PAGE, static_cast<std::uint64_t>(*pending_action), 0);
        }
    } catch (const std::exception& e) {
        spdlog::error("Failed to forward action to running instance: {}", e.what());
    }
}

void start_notifier_if_absent(const VerifiedExecutable& notifier) {
    try {
        const User32& user32 = configure_ipc_argtypes();
        // A window of this class means that a notifier is already running, so no second one is
        // started.
        if (user32.FindWindowW(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt)) return;
        LaunchTokens().spawn(notifier, {}, AppConstants::TRAY_APP_TOKEN);
    } catch (const std::exception& e) {
        spdlog::error("Failed to launch tray app: {}", e.what());
    }
}

void notify_tray_on_exit(Vantrelle* window) {
    try {
        // Stays false when there is no window or store, so the notifier is told to keep running.
        // If reading the setting throws, no message is sent at all.
        bool exit_on_close = false;
        if (window && window->database) exit_on_close = window->database->get_bool(AppDbSettings::EXIT_ON_CLOSE);
        const User32& user32 = configure_ipc_argtypes();
        const auto hwnd = user32.FindWindowW(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt);
        if (!hwnd) return;
        user32.PostMessageW(hwnd, exit_on_close ? IpcProtocol::WM_EXIT_TRAY_APP : IpcProtocol::WM_MAIN_APP_CLOSED, 0,
                            0);
    } catch (const std::exception& e) {
        spdlog::error("Failed to notify tray app on close: {}", e.what());
    }
}

void quit_on_session_end(std::function<Vantrelle*()> window) {
    int requests = -1;
    try {
        requests = platform::session_end_requests();
    } catch (const std::exception& e) {
        spdlog::error("The end of the desktop session cannot be noticed: {}", e.what());
        return;
    }
    // The application owns the notifier, so it must exist by now, and the watch lasts as long as
    // it does.
    auto* notifier = new QSocketNotifier(requests, QSocketNotifier::Read, QCoreApplication::instance());
    // The window is asked for when the request arrives, not now, because it may not have been
    // created yet.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [window = std::move(window)] {
        // A wake-up without a pending request is ignored.
        if (!platform::take_session_end_request()) return;
        Vantrelle* main_window = window ? window() : nullptr;
        // A window that is still visible after close() keeps the program running, since quit() is
        // called only when it is gone or hidden.
        if (main_window) main_window->close();
        // A box without a parent, or no window yet, would otherwise keep the program up.
        if (!main_window || !main_window->isVisible()) QCoreApplication::quit();
    });
}

std::filesystem::path companion_exe(const std::filesystem::path& app_dir, const std::string& windows_name) {
    return app_dir / platform::native_executable_name(windows_name);
}

std::filesystem::path companion_sig(const std::filesystem::path& app_dir, const std::string& windows_name) {
    // The suffix follows the complete native name: a program named "tray" has its signature in
    // "tray.sig" in the same folder.
    return app_dir / (platform::native_executable_name(windows_name) + ".sig");
}

}  // namespace quorvane
