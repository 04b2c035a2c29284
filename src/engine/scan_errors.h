#pragma once
// Errors of one driver scan run.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvane {

// A failed update check: `detail` goes to the logs, `user_message` (when set) to the user.
class ScanApiError : public std::runtime_error {
public:
    ScanApiError(const std::string& detail, std::optional<std::string> message_for_user)
        : std::runtime_error(detail), user_message(std::move(message_for_user)) {}
    std::optional<std::string> user_message;
};

// A named step failed: "[<step>] <kind>: <message>", with the first error as its cause.
class ScanStepError : public std::runtime_error {
public:
    ScanStepError(const std::string& message, std::exception_ptr first_error, std::string first_error_kind)
        : std::runtime_error(message), cause(std::move(first_error)), cause_kind(std::move(first_error_kind)) {}
    std::exception_ptr cause;
    std::string cause_kind;
};

// The class name of an error, without namespaces ("DriverScanError").
std::string error_kind(const std::exception& error);

inline const std::string GENERIC_SCAN_ERROR_MSG =
    "Something went wrong while scanning your drivers. \n"
    "Please try again. If the problem persists, contact support for assistance.";

}  // namespace quorvane
