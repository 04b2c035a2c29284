#pragma once
// The one runner through which every external command is started: argument
// vector (never a shell), explicit environment, no console input, its own
// process group, a time-out that ends the whole group, captured output.

#include <concepts>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_text.h"
#include "platform/process_start.h"

namespace quorvane {

struct CommandResult {
    std::vector<std::string> args;  // the command as it was run
    int returncode = 0;             // exit code; minus the signal number when a signal ended it
    std::string out;                // standard output, decoded and with "\n" line ends
    std::string err;                // standard error, the same
    bool truncated = false;         // an output went past the capture limit and was cut
};

struct CommandOptions {
    std::optional<Environment> environment;  // nothing: the caller's environment
    std::optional<std::string> working_dir;
    std::optional<std::string> input;          // nothing: standard input is /dev/null
    bool decode_utf8 = true;                   // false: the bytes as they came (line ends still normalised)
    std::size_t max_output_bytes = 64u << 20;  // per stream; the rest is read and dropped
};

// Environment variable naming the file in which a simulated Windows tool
// leaves its full 32-bit exit code (see run_subprocess_cmd).
inline constexpr char WIDE_EXIT_CODE_VARIABLE[] = "QRVN_WIN_EXIT_CODE_FILE";

// The command ran longer than its time-out; it and everything it started were ended.
class CommandTimeout : public std::runtime_error {
public:
    CommandTimeout(std::vector<std::string> args, double timeout_seconds);
    const std::vector<std::string>& args() const { return args_; }
    double timeout_seconds() const { return timeout_; }

private:
    std::vector<std::string> args_;
    double timeout_;
};

// Runs the command to its end. A non-zero exit is logged and returned, not
// thrown. Throws CommandTimeout after logging it, and std::system_error (not
// logged) when the program cannot be started. A timeout of 0 or less waits
// without limit.
CommandResult run_subprocess_cmd(const std::vector<std::string>& command, double timeout_seconds = 120,
                                 const CommandOptions& options = {});
// A single text is split into words by POSIX shell rules when it holds a blank;
// without one it names the program alone.
CommandResult run_subprocess_cmd_text(const std::string& command, double timeout_seconds,
                                      const CommandOptions& options);
// (A template, so that a braced list such as {"cat"} always means the argument list.)
template <typename Text>
requires std::convertible_to<const Text&, std::string_view> CommandResult
run_subprocess_cmd(const Text& command, double timeout_seconds = 120, const CommandOptions& options = {}) {
    return run_subprocess_cmd_text(std::string(std::string_view(command)), timeout_seconds, options);
}

}  // namespace quorvane
