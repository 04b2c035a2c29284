#pragma once
// What the two bodies of the command runner share once a command has ended
// or run out of time: the log lines and the decoding of its output.

#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace quorvane::command_runner_body {

// Logs the time-out line and throws CommandTimeout.
[[noreturn]] void timed_out(const std::vector<std::string>& command, double timeout_seconds);

// Fills the result's texts from the captured bytes as the options ask, and
// logs a non-zero exit code.
void finish(CommandResult& result, const std::string& raw_out, const std::string& raw_err,
            const CommandOptions& options);

}  // namespace quorvane::command_runner_body
