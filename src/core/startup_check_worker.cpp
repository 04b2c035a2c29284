#include "core/startup_check_worker.h"

#include "core/api_client.h"

namespace quorvane {

StartupCheckWorker::StartupCheckWorker(APIClient& client, QObject* parent) : Worker(parent), client_(client) {}

void StartupCheckWorker::work() {
    const bool reachable = client_.is_server_reachable();
    if (reachable) client_.sync_clock_offset();
    emit finished(reachable);
}

}  // namespace quorvane
