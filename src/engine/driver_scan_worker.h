#pragma once
// Runs one driver scan away from the GUI thread and reports through queued
// signals. Move it to a fresh QThread and connect the thread's started to run().

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "engine/driver.h"
#include "engine/driver_scan_service.h"

namespace quorvane {

class APIClient;
class Database;

class DriverScanWorker : public QObject {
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

public slots:
    void run();

signals:
    void status_changed(const QString& heading, const QString& detail, int percent);
    void scan_result(const QVariantMap& response);
    void error();
    void finished();
};

}  // namespace quorvane
