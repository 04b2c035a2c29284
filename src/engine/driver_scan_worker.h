#pragma once
// Runs one driver scan away from the GUI thread and reports through queued
// signals; started through a WorkerThread.

#include "core/worker.h"
#include <QString>
#include <QVariantMap>

#include <optional>

#include "engine/driver.h"
#include "engine/driver_scan_service.h"

namespace quorvane {

class APIClient;
class Database;

class DriverScanWorker : public Worker {
    Q_OBJECT
public:
    static constexpr double _STEP1_DURATION_ESTIMATE = DriverScanService::_STEP1_DURATION_ESTIMATE;
    static constexpr double _STEP3_DURATION_ESTIMATE = DriverScanService::_STEP3_DURATION_ESTIMATE;
    static constexpr double _STEP5_DURATION_ESTIMATE = DriverScanService::_STEP5_DURATION_ESTIMATE;

    DriverScanWorker(Database* database, APIClient* api_client, OptText target_category = std::nullopt,
                     QObject* parent = nullptr);

    Database* database;
    APIClient* api_client;
    OptText target_category;
    QString header_text = QStringLiteral("Scanning...");

    std::string worker_name() const override { return "Driver scan worker"; }

signals:
    void status_changed(const QString& heading, const QString& detail, int percent);
    void scan_result(const quorvane::ScanResult& result);
    void error();
    void finished();

protected:
    void work() override;
    // The page learns of a run an error ended as of any failed scan.
    void on_failure(const std::string& message) override;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(quorvane::ScanResult)
