#include "core/global_signals.h"

#include <QCoreApplication>

namespace quorvane {

GlobalSignals& global_signals() {
    // Leaked on purpose: it must outlive every worker thread that may still emit.
    static GlobalSignals* instance = [] {
        auto* broker = new GlobalSignals;
        // Lives on the GUI thread even when a worker touches it first.
        if (auto* app = QCoreApplication::instance()) broker->moveToThread(app->thread());
        return broker;
    }();
    return *instance;
}

}  // namespace quorvane
