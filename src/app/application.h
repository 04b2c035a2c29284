#pragma once
// The main program's handling of unhandled errors: an error that escapes an
// event handler or a slot, or that nothing catches, goes to the crash hook.

#include <functional>
#include <string>

#include "ui/application.h"

namespace quorvane {

class Vantrelle;

// Where the crash hook finds the main window (and through it the store).
void set_main_window_provider(std::function<Vantrelle*()> provider);

// The process's handler of unhandled errors: logs, records and reports them
// through the crash hook; shows nothing and does not end the process.
void handle_uncaught_exception(const std::string& kind, const std::string& value, const std::string& trace);

// Makes handle_uncaught_exception the handler of errors that nothing catches
// and of those that escape an event handler of the QuorvaneApplication.
void install_uncaught_exception_handler();

}  // namespace quorvane
