#pragma once
// The main program's Qt application: an error that escapes an event handler
// or a slot is logged and the event loop goes on.

#include <QApplication>

namespace quorvane {

class QuorvaneApplication : public QApplication {
    Q_OBJECT
public:
    QuorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The process's handler of unhandled errors (kind, value and trace).
void handle_uncaught_exception(const char* kind, const char* value);

}  // namespace quorvane
