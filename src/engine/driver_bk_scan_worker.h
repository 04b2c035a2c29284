#pragma once
// Reads the driver inventory for the Backup page away from the GUI thread.

#include <QMetaType>
#include <QString>

#include <vector>

#include "core/worker.h"
#include "engine/driver.h"
#include "engine/tool_runner.h"

namespace quorvane {

using DriverList = std::vector<Driver>;

class DriverBkScanWorker : public Worker {
    Q_OBJECT
public:
    explicit DriverBkScanWorker(QObject* parent = nullptr);

    // The command runner of the inventory queries; set before start.
    void set_tool_runner(ToolRunner run_tool) { run_tool_ = std::move(run_tool); }
    std::string worker_name() const override { return "Driver inventory worker"; }

signals:
    // The whole inventory, unfiltered, in inventory order.
    void finished(const quorvane::DriverList& drivers);
    // The inventory could not be read (a query timed out or answered no JSON).
    void error(const QString& message);

protected:
    void work() override;
    void on_failure(const std::string& message) override { emit error(QString::fromStdString(message)); }

private:
    ToolRunner run_tool_ = run_tool_hidden;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(quorvane::DriverList)
