#include "core/startup_check_worker.h"

#include <spdlog/spdlog.h>

#include "core/api_client.h"

namespace quorvane {

StartupCheckWorker::StartupCheckWorker(APIClient& client, QObject* parent) : QObject(parent), client_(client) {}

void StartupCheckWorker::run() {
    bool reachable = false;
    try {
        reachable = client_.is_server_reachable();
        if (reachable) client_.sync_clock_offset();
    } catch (const std::exception& error) {
        spdlog::error("Start-up check failed: {}", error.what());
    } catch (...) {
        spdlog::error("Start-up check failed with an unknown error.");
    }
    emit finished(reachable);
}

}  // namespace quorvane
