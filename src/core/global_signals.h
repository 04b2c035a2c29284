#pragma once
// Process-wide broker through which code without a window reference asks the
// main window for an error box or the busy overlay.

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace quorvane {

class GlobalSignals final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // error: the text entries "title" and "message".
    void show_error(const QVariantMap& error);
    void show_notification(const QString& title, const QString& message);
    void show_app_busy(bool busy);
};

// The one instance; created on first use and never destroyed.
GlobalSignals& global_signals();

}  // namespace quorvane
