#include "platform/process_start.h"

#include <system_error>

#include "base/command_text.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane {

pid_t start_detached(const StartRequest& request) {
    if (request.argv.empty()) throw std::system_error(EINVAL, std::generic_category(), "no program given");
    if (request.environment || request.exec_fd >= 0)
        throw std::system_error(ENOSYS, std::generic_category(), "not supported here");
    std::wstring command_line = platform::to_wide(join_command_line(request.argv));
    const std::wstring program = platform::to_wide(request.argv[0]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::wstring folder = request.working_dir ? platform::to_wide(*request.working_dir) : std::wstring();
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot start " + request.argv[0]);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return static_cast<pid_t>(info.dwProcessId);
}

}  // namespace quorvane
