/*
 * Runs a command for callers that want a value instead of an exception, and shapes tool output and
 * name lists into message text.
 */
#include "engine/backup_command.h"

#include <string_view>

#include "base/text.h"

namespace quorvane {

ToolOutcome run_tool_hidden(const std::vector<std::string>& argv, int timeout_seconds) {
    ToolOutcome outcome;
    try {
        CommandResult result = run_subprocess_cmd(argv, timeout_seconds);
        // Any result that comes back counts as run, whatever its exit code, because ran() looks
        // only at `error`.
        outcome.exit_code = result.returncode;
        outcome.out = std::move(result.out);
        outcome.err = std::move(result.err);
    } catch (const CommandTimeout& e) {
        outcome.timed_out = true;
        outcome.error = e.what();
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    return outcome;
}

std::string join_texts(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

std::string tool_detail(const CommandResult& result) {
    std::string detail = trimmed(result.err);
    if (detail.empty()) detail = trimmed(result.out);
    // The second trim removes white space that the cut may leave at the end.
    return trimmed(std::string_view(detail).substr(0, 500));
}

}  // namespace quorvane
