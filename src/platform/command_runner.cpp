#include "platform/command_runner.h"

#include <spdlog/fmt/fmt.h>

namespace quorvane {

CommandTimeout::CommandTimeout(std::vector<std::string> args, double timeout_seconds)
    : std::runtime_error(
          fmt::format("Command '{}' timed out after {} seconds", join_command_line(args), timeout_seconds)),
      args_(std::move(args)),
      timeout_(timeout_seconds) {}

CommandResult run_subprocess_cmd_text(const std::string& command, double timeout_seconds,
                                      const CommandOptions& options) {
    if (command.find(' ') == std::string::npos)
        return run_subprocess_cmd(std::vector<std::string>{command}, timeout_seconds, options);
    return run_subprocess_cmd(split_command_words(command), timeout_seconds, options);
}

}  // namespace quorvane
