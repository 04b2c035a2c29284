/*
 * Holds the parts of running a command that need no process handling: splitting a command text,
 * decoding the output, and logging failures and time-outs. Log excerpts are cut by whole UTF-8
 * characters, so a long command or error text stays short and readable.
 */
#include "platform/command_runner.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include "platform/command_runner_body.h"

namespace quorvane {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The last or first `count` characters of UTF-8 text, never cutting one in two.
std::string last_chars(const std::string& text, std::size_t count) {
    // Each round steps back over continuation bytes to a lead byte: the last 1 of "aé" is both
    // bytes of "é".
    std::size_t start = text.size();
    for (std::size_t seen = 0; start > 0 && seen < count; ++seen) {
        --start;
        while (start > 0 && continuation(text[start])) --start;
    }
    return text.substr(start);
}

std::string first_chars(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        while (end < text.size() && continuation(text[end])) ++end;
    }
    return text.substr(0, end);
}

}  // namespace

namespace command_runner_body {

// Always ends by throwing.
void timed_out(const std::vector<std::string>& command, double timeout_seconds) {
    spdlog::error("PowerShell timed out after {}s: {}", timeout_seconds, last_chars(join_command_line(command), 200));
    throw CommandTimeout(command, timeout_seconds);
}

// result.returncode must be set before the call, as it decides whether the error output is logged.
void finish(CommandResult& result, const std::string& raw_out, const std::string& raw_err,
            const CommandOptions& options) {
    const auto decode = [&](const std::string& raw) {
        return normalise_line_ends(options.decode_utf8 ? decode_utf8_replacing(raw) : raw);
    };
    result.out = decode(raw_out);
    result.err = decode(raw_err);
    if (result.returncode != 0)
        spdlog::error("cmd failed rc={} stderr={}", result.returncode, first_chars(result.err, 500));
}

}  // namespace command_runner_body

// The base class is initialised first, so the message reads args before it is moved away.
CommandTimeout::CommandTimeout(std::vector<std::string> args, double timeout_seconds)
    : std::runtime_error(
          fmt::format("Command '{}' timed out after {} seconds", join_command_line(args), timeout_seconds)),
      args_(std::move(args)),
      timeout_(timeout_seconds) {}

CommandResult run_subprocess_cmd_text(const std::string& command, double timeout_seconds,
                                      const CommandOptions& options) {
    // Without a blank the text skips the splitting, so quotes and backslashes in it stay as they
    // are.
    if (command.find(' ') == std::string::npos)
        return run_subprocess_cmd(std::vector<std::string>{command}, timeout_seconds, options);
    return run_subprocess_cmd(split_command_words(command), timeout_seconds, options);
}

}  // namespace quorvane
