// Entry of the main program.

#include <malloc.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <algorithm>
#include <cstdlib>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <spdlog/spdlog.h>
#include <string>
#include <system_error>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/entry.h"
#include "app/main_window.h"
#include "app/tray_message_filter.h"
#include "platform/app_dir.h"
#include "platform/tray_ipc.h"
#include "platform/app_logger.h"
#include "platform/private_temp_folder.h"
#include "base/assets.h"
#include "base/config.h"
#include "ui/first_frame_watch.h"
#include "ui/fonts.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

namespace {

quorvane::Vantrelle* _main_window_reference = nullptr;

// For the start-up benchmark: the longest the GUI thread kept its event loop
// from turning between the first frame and the end of the heavy load, seen as
// the longest gap between the ticks of a 1-ms timer.
class StallProbe : public QObject {
public:
    void start() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, &StallProbe::tick);
        since_tick_.start();
        timer_.start();
    }
    // Announces the longest gap, in microseconds (-1 when the probe never started).
    void finish() {
        if (since_tick_.isValid()) tick();
        timer_.stop();
        std::fprintf(stderr, "longest-stall-us %lld\n", since_tick_.isValid() ? longest_us_ : -1LL);
        std::fflush(stderr);
    }

private:
    void tick() {
        longest_us_ = std::max(longest_us_, static_cast<long long>(since_tick_.nsecsElapsed() / 1000));
        since_tick_.restart();
    }
    QTimer timer_;
    QElapsedTimer since_tick_;
    long long longest_us_ = 0;
};

// Runs its actions once, in the turn after the window's first frame is on
// the screen: work the first frame does not need waits until the user sees
// the window. With QRVN_STARTUP_TRACE set, the first frame and the end of the
// heavy load are announced on stderr, for the start-up benchmark.
class AfterFirstFrame : public QObject {
public:
    void add(std::function<void()> action) { actions_.push_back(std::move(action)); }
    // Started as the first frame is out, before the actions run.
    void watch_stalls(StallProbe* probe) { probe_ = probe; }
    void watch(QWidget* window) {
        watch_ = std::make_unique<quorvane::ui::FirstFrameWatch>(window, [this] {
            if (std::getenv("QRVN_STARTUP_TRACE")) announce("first-frame");
            if (probe_) probe_->start();
            QTimer::singleShot(0, this, [this] {
                for (auto& action : std::exchange(actions_, {})) action();
            });
        });
    }

    static void announce(const char* line) {
        std::fprintf(stderr, "%s\n", line);
        std::fflush(stderr);
    }

private:
    std::vector<std::function<void()>> actions_;
    StallProbe* probe_ = nullptr;
    std::unique_ptr<quorvane::ui::FirstFrameWatch> watch_;
};

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quorvane;
    // Two allocation arenas, the GUI thread's and one the worker threads share:
    // each of the program's mostly idle threads otherwise keeps an arena of its own.
    mallopt(M_ARENA_MAX, 2);
    ui::load_resources();
    AppLogger::initialize();

    configure_ipc_argtypes();
    const std::filesystem::path app_dir = get_app_dir();
    const auto notifier = std::make_shared<const VerifiedExecutable>(verify_companions(app_dir));
    AfterFirstFrame after_first_frame;
    StallProbe stall_probe;
    // Starting the tray program checks for its window and starts a process,
    // milliseconds the shown window would freeze for: a thread does it.
    std::future<void> notifier_start;
    after_first_frame.add([notifier, &notifier_start] {
        try {
            notifier_start = std::async(std::launch::async, [notifier] { start_notifier_if_absent(*notifier); });
        } catch (const std::system_error&) {
            start_notifier_if_absent(*notifier);  // no thread to spare
        }
    });

    install_uncaught_exception_handler();
    set_main_window_provider([] { return _main_window_reference; });

    const CommandLine command_line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    // Without a window to paint, the tray program is started at once.
    if (command_line.outcome != CommandLine::Outcome::Run) start_notifier_if_absent(*notifier);
    if (command_line.outcome == CommandLine::Outcome::Help) {
        std::fputs(command_line.text.c_str(), stdout);
        return EXIT_HELP;
    }
    if (command_line.outcome == CommandLine::Outcome::UsageError) {
        std::fputs(command_line.text.c_str(), stderr);
        return EXIT_USAGE_ERROR;
    }

    if (!acquire_single_instance_lock()) {
        start_notifier_if_absent(*notifier);
        forward_action_to_running_instance(command_line.pending_action);
        return 0;
    }
    // What runs killed midway left in TEMP goes beside the start-up, not in its way;
    // only the one running instance sweeps, so no folder still in use is taken.
    std::future<std::size_t> stale_sweep;
    try {
        stale_sweep = std::async(std::launch::async, [] { return platform::PrivateTempFolder::remove_stale(); });
    } catch (const std::system_error&) {
        // No thread to spare: the next start sweeps.
    }

    QuorvaneApplication app(argc, argv);
    Vantrelle::prefetch_shell_pictures();
    app.setWindowIcon(QIcon(QString::fromUtf8(assets::APP_ICON.data(), assets::APP_ICON.size())));
    ui::install_font_substitutions();
    ui::preload_font_database();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&notifier_start] {
        // The closing notice goes to a tray program whose start is over.
        if (notifier_start.valid()) notifier_start.wait();
        notify_tray_on_exit(_main_window_reference);
    });
    quit_on_session_end([] { return _main_window_reference; });

    std::unique_ptr<TrayMessageFilter> filter;
    try {
        filter = std::make_unique<TrayMessageFilter>([] { return _main_window_reference; });
    } catch (const std::exception& e) {
        spdlog::error("The window message socket could not be opened: {}", e.what());
    }

    Vantrelle window(command_line.auto_scan, command_line.pending_action);
    _main_window_reference = &window;
    window.keep_tray_message_filter(std::move(filter));
    window.center_window();
    styles::apply_dark_theme(&window);
    if (std::getenv("QRVN_STARTUP_TRACE")) {
        after_first_frame.watch_stalls(&stall_probe);
        QObject::connect(&window, &Vantrelle::heavy_components_loaded, [&stall_probe] {
            stall_probe.finish();
            AfterFirstFrame::announce("loaded");
        });
    }
    // Test hook: a slot that throws once the window has loaded, so tests can follow
    // an unhandled error through the crash hook to the reporter.
    if (const char* text = std::getenv("QRVN_TEST_THROW_IN_SLOT")) {
        const std::string message = text;
        QObject::connect(&window, &Vantrelle::heavy_components_loaded, &window,
                         [message] { QTimer::singleShot(0, [message] { throw std::runtime_error(message); }); });
    }
    after_first_frame.watch(&window);
    window.show();
    // The overlay comes up at once; the chain itself waits for the heavy load.
    window.run_startup_checks();
    QTimer::singleShot(5000, [] { AppLogger::clean_old_logs(); });

    const int code = app.exec();
    _main_window_reference = nullptr;
    return code;
}
