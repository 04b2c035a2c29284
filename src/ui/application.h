#pragma once
// The Qt application of the widget programs: an error that escapes an event
// handler or a slot is handed to the reporter and the event loop goes on.

#include <QApplication>

#include <exception>
#include <functional>

namespace quorvane {

class QuorvaneApplication : public QApplication {
    Q_OBJECT
public:
    // Receives every error that escaped an event handler or a slot.
    using ErrorReporter = std::function<void(std::exception_ptr)>;

    QuorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The default reporter logs the error; the main program puts its crash hook here.
    static void set_error_reporter(ErrorReporter reporter);
    static void report_error(std::exception_ptr error);
};

}  // namespace quorvane
