#include "ui/ui_test_app.h"

#include <QMutex>

#include "ui/fonts.h"
#include "ui/resources.h"

namespace quorvane::test {

namespace {
QMutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void catch_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The offscreen platform's own notice says nothing about the code under test.
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !message.contains("propagateSizeHints")) {
        QMutexLocker lock(&g_mutex);
        g_messages << message;
    }
    if (g_previous != nullptr) {
        g_previous(type, context, message);
    }
}
}  // namespace

QApplication& ui_app() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ui::load_resources();
        auto* a = new QApplication(argc, argv);
        ui::install_font_substitutions();
        return a;
    }();
    return *app;
}

WarningCatcher::WarningCatcher() {
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
    g_previous = qInstallMessageHandler(catch_message);
}

WarningCatcher::~WarningCatcher() {
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

QStringList WarningCatcher::messages() const {
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

}  // namespace quorvane::test
