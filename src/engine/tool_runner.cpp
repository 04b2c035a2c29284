#include "engine/tool_runner.h"

#include <string_view>

#include "base/text.h"

namespace quorvane {

ToolResult ToolResult::exited(int code, std::string out, std::string err) {
    ToolResult tool;
    tool.result.returncode = code;
    tool.result.out = std::move(out);
    tool.result.err = std::move(err);
    return tool;
}

ToolResult ToolResult::failed(std::exception_ptr failure) {
    ToolResult tool;
    tool.result.returncode = -1;
    tool.failure = std::move(failure);
    return tool;
}

bool ToolResult::timed_out() const {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const CommandTimeout&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string ToolResult::error() const {
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string ToolResult::detail() const {
    std::string text = trimmed(result.err);
    if (text.empty()) text = trimmed(result.out);
    return trimmed(std::string_view(text).substr(0, 500));
}

ToolResult run_tool_hidden(const std::vector<std::string>& argv, double timeout_seconds,
                           const CommandOptions& options) {
    try {
        ToolResult tool;
        tool.result = run_subprocess_cmd(argv, timeout_seconds, options);
        return tool;
    } catch (...) {
        return ToolResult::failed(std::current_exception());
    }
}

}  // namespace quorvane
