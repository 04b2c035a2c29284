#pragma once
// The main program's command line: switches only, unknown arguments ignored.

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

struct CommandLine {
    enum class Outcome { Run, Help, UsageError };
    Outcome outcome = Outcome::Run;
    bool auto_scan = false;
    // The tray action to run once the window has started; none when no action flag is given.
    std::optional<int> pending_action;
    // Help: the usage text for stdout. Usage error: the message for stderr.
    std::string text;
};

// `args` without the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);

std::string command_line_usage();

// Exit codes of the two outcomes that end the program at once.
inline constexpr int EXIT_HELP = 0;
inline constexpr int EXIT_USAGE_ERROR = 2;

}  // namespace quorvane
