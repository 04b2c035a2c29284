#pragma once
// The main program's Qt application: an error that escapes an event handler
// or a slot goes to the crash hook and the event loop goes on.

#include <QApplication>
#include <functional>

namespace quorvane {

class Vantrelle;

class QuorvaneApplication : public QApplication {
    Q_OBJECT
public:
    QuorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Where the crash hook finds the main window (and through it the store).
void set_main_window_provider(std::function<Vantrelle*()> provider);

// The process's handler of unhandled errors: logs, records and reports them
// through the crash hook; shows nothing and does not end the process.
void handle_uncaught_exception(const std::string& kind, const std::string& value, const std::string& trace);

// Makes handle_uncaught_exception the handler of errors that nothing catches.
void install_uncaught_exception_handler();

}  // namespace quorvane
