#pragma once
// How the backup and restore services run pnputil: through a callable, so the
// workers hand them the hidden command runner and tests can watch the calls.

#include <functional>
#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace quorvane {

struct ToolOutcome {
    int exit_code = -1;
    std::string out;
    std::string err;
    bool timed_out = false;
    std::string error;  // set when the tool could not be run to its end

    bool ran() const { return error.empty(); }
};

using ToolRunFn = std::function<ToolOutcome(const std::vector<std::string>& argv, int timeout_seconds)>;

inline constexpr int PNPUTIL_TIMEOUT_SECONDS = 120;

// The hidden command runner as a ToolRunFn: a time-out or a program that cannot be
// started becomes an outcome with `error` set.
ToolOutcome run_tool_hidden(const std::vector<std::string>& argv, int timeout_seconds);

// The names in a failure message, one `sep` between each.
std::string join_texts(const std::vector<std::string>& items, const std::string& sep);

// What a failed tool said: its error output, else its standard output, trimmed
// and cut to 500 characters.
std::string tool_detail(const CommandResult& result);

}  // namespace quorvane
