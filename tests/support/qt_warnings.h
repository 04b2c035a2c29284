#pragma once
// Collects the Qt warnings raised while a WarningCatcher is alive, so a test can
// see a style sheet that Qt could not parse (Qt only warns, then ignores it).

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quorvane::test {

namespace qt_warnings_detail {
inline QMutex mutex;
inline QStringList messages;
inline QtMessageHandler previous = nullptr;

inline void catch_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The offscreen platform's own notice says nothing about the code under test.
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !message.contains("propagateSizeHints")) {
        QMutexLocker lock(&mutex);
        messages << message;
    }
    if (previous != nullptr) previous(type, context, message);
}
}  // namespace qt_warnings_detail

class WarningCatcher {
public:
    WarningCatcher() {
        QMutexLocker lock(&qt_warnings_detail::mutex);
        qt_warnings_detail::messages.clear();
        qt_warnings_detail::previous = qInstallMessageHandler(qt_warnings_detail::catch_message);
    }
    ~WarningCatcher() {
        qInstallMessageHandler(qt_warnings_detail::previous);
        qt_warnings_detail::previous = nullptr;
    }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;
    QStringList messages() const {
        QMutexLocker lock(&qt_warnings_detail::mutex);
        return qt_warnings_detail::messages;
    }
};

}  // namespace quorvane::test
