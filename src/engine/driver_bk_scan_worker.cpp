#include "engine/driver_bk_scan_worker.h"

#include "engine/driver_scanner.h"

namespace quorvane {

DriverBkScanWorker::DriverBkScanWorker(QObject* parent) : Worker(parent) { qRegisterMetaType<DriverList>(); }

// A failed query throws; the worker base logs it and turns it into `error`.
void DriverBkScanWorker::work() { emit finished(DriverScanner(run_tool_).scan()); }

}  // namespace quorvane
