#include "engine/driver_scan_worker.h"

#include <spdlog/spdlog.h>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "core/global_signals.h"
#include "core/qt_text.h"
#include "engine/driver_scan_pipeline.h"
#include "engine/driver_scan_service.h"
#include "engine/json_variant.h"

namespace quorvane {

DriverScanWorker::DriverScanWorker(Database* database_, APIClient* api_client_, OptText target_category_,
                                   QObject* parent)
    : Worker(parent), database(database_), api_client(api_client_), target_category(std::move(target_category_)) {}

void DriverScanWorker::work() {
    ScanOperations ops;
    ops.run_pipeline = [](const OptText& category) { return DriverScanPipeline().run(category); };
    ops.check_updates = [this](const nlohmann::ordered_json& payload) {
        if (!api_client) return UpdateCheckAnswer{false, {{"error", "No backend client"}}};
        ApiResult result =
            require_json_object(api_client->post(ApiPaths::UPDATE_CHECK_ENDPOINT, payload, true, Timeout(5, 20)),
                                ApiPaths::UPDATE_CHECK_ENDPOINT);
        return UpdateCheckAnswer{result.ok, std::move(result.body)};
    };
    ops.insert_scan = [this](const std::string& payload, const std::string& status, const std::string& response) {
        if (!database) throw std::runtime_error("No store to save the scan in");
        return database->insert_scan(payload, status, response);
    };
    ops.log_system_event = StoreEventLogger(database);
    ops.close_connection = [this] {
        if (database) database->close();
    };
    ops.stop_requested = [this] { return stop_requested(); };

    ScanReports reports;
    reports.status_changed = [this](const std::string& heading, const std::string& detail, int percent) {
        emit status_changed(to_qstring(heading), to_qstring(detail), percent);
    };
    reports.scan_result = [this](const ScanResult& result) { emit scan_result(result); };
    reports.error = [this] { emit error(); };
    reports.show_error = [](const std::string& title, const std::string& message) {
        emit global_signals().show_error(QVariantMap{{"title", to_qstring(title)}, {"message", to_qstring(message)}});
    };
    reports.finished = [this] { emit finished(); };

    DriverScanService service(std::move(ops), std::move(reports), target_category);
    header_text = target_category ? to_qstring("Scanning " + *target_category + " Drivers...")
                                  : QStringLiteral("Scanning...");
    service.run();
}

void DriverScanWorker::on_failure(const std::string&) {
    emit error();
    emit finished();
}

}  // namespace quorvane
