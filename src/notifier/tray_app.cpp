#include "notifier/tray_app.h"

#include <filesystem>

#include "base/app_state.h"
#include "notifier/tray_notifier.h"
#include "platform/app_logger.h"
#include "platform/launch_auth.h"
#include "platform/process_lock.h"

namespace quorvane {

int tray_app() {
    AppLogger::initialize();
    if (!verify_launch_token(AppConstants::TRAY_APP_TOKEN)) return 0;

    const std::filesystem::path app_path = AppConstants::APP_PATH;
    std::filesystem::create_directories(app_path);
    platform::ProcessLockFile lock(app_path / AppConstants::TRAY_APP_LOCK);
    if (lock.acquire() != platform::ProcessLockFile::Outcome::Held) return 0;

    TrayNotifier notifier(lock);
    bool ran = false;
    try {
        ran = notifier.run();
    } catch (...) {
        notifier.cleanup_lock();
        throw;
    }
    notifier.cleanup_lock();
    // A tray that could not be set up ends abnormally, with its lock released.
    return ran ? 0 : 1;
}

}  // namespace quorvane
