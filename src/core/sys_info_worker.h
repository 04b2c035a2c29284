#pragma once
// Collects the system report on a thread of its own, so that the slow first
// collection never blocks the user-interface thread.

#include <QMetaType>
#include <QThread>

#include "core/system_info.h"

Q_DECLARE_METATYPE(quorvane::SysInfoExtractor*)

namespace quorvane {

class SysInfoWorker : public QThread {
    Q_OBJECT
public:
    explicit SysInfoWorker(QObject* parent = nullptr);

signals:
    // The collected report's holder, or null when the collection failed. This
    // carries the result; it is not the thread's own end notification.
    void finished(quorvane::SysInfoExtractor* extractor);

protected:
    void run() override;
};

}  // namespace quorvane
