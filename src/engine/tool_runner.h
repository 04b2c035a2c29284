#pragma once
// How the engine's services run the Windows tools (pnputil, expand, shutdown,
// PowerShell, setup programs): through one injectable runner over the hidden
// command runner, so tests can watch and answer the calls.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace quorvane {

// Exit codes of pnputil and of setup programs that are not failures.
struct ToolExitCodes {
    static constexpr int REBOOT_REQUIRED = 3010;   // done; Windows must restart to finish
    static constexpr int NO_DEVICE_UPDATED = 259;  // added to the driver store, but no device took it
};

inline constexpr int PNPUTIL_TIMEOUT_SECONDS = 120;

// One run of a tool: the command runner's result, or why the tool did not run to
// its end (the runner's own error: CommandTimeout for a time-out, a system error
// for a program that cannot be started).
struct ToolResult {
    CommandResult result;
    std::exception_ptr failure;

    static ToolResult exited(int code, std::string out = {}, std::string err = {});
    static ToolResult failed(std::exception_ptr failure);

    bool ran() const { return !failure; }
    bool timed_out() const;
    // -1 when it did not run to its end.
    int exit_code() const { return ran() ? result.returncode : -1; }
    // The failure's text; empty when it ran.
    std::string error() const;
    // What a failed tool said: its error output, else its standard output,
    // trimmed and cut to 500 characters.
    std::string detail() const;
    // Lets the runner's own error go on to the caller; nothing when it ran.
    void rethrow_failure() const {
        if (failure) std::rethrow_exception(failure);
    }
};

using ToolRunner = std::function<ToolResult(const std::vector<std::string>& argv, double timeout_seconds,
                                            const CommandOptions& options)>;

// The hidden command runner (run_subprocess_cmd) as a ToolRunner.
ToolResult run_tool_hidden(const std::vector<std::string>& argv, double timeout_seconds,
                           const CommandOptions& options = {});

}  // namespace quorvane
