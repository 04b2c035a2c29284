#include "core/sys_info_worker.h"

#include <iostream>

namespace quorvane {

SysInfoWorker::SysInfoWorker(QObject* parent) : QThread(parent) { qRegisterMetaType<quorvane::SysInfoExtractor*>(); }

void SysInfoWorker::run() {
    SysInfoExtractor* extractor = nullptr;
    try {
        extractor = &SysInfoExtractor::instance();
    } catch (const std::exception& e) {
        std::cout << "[Error] Failed to initialize SysInfoExtractor in background: " << e.what() << std::endl;
    } catch (...) {
        std::cout << "[Error] Failed to initialize SysInfoExtractor in background: unknown error" << std::endl;
    }
    emit finished(extractor);
}

}  // namespace quorvane
