#include "platform/command_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/command_runner_body.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    HANDLE release() { return std::exchange(h_, nullptr); }
    void reset() {
        if (h_) ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// A pipe whose one end the child inherits.
struct Pipe {
    Handle ours, theirs;
    explicit Pipe(bool child_reads) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr, write = nullptr;
        if (!::CreatePipe(&read, &write, &inherit, 0)) fail("pipe");
        *ours.out() = child_reads ? write : read;
        *theirs.out() = child_reads ? read : write;
        ::SetHandleInformation(ours.get(), HANDLE_FLAG_INHERIT, 0);
    }
};

// The variables as one block of "name=value\0" entries, ended by an empty one.
std::wstring environment_block(const Environment& env) {
    std::wstring block;
    for (const auto& [name, value] : env) block += platform::to_wide(name + "=" + value) + L'\0';
    block += L'\0';
    return block;
}

// Reads one output of the child to its end on a thread of its own, keeping up
// to `limit` bytes and dropping the rest.
class Reader {
public:
    Reader(HANDLE pipe, std::size_t limit, bool& truncated)
        : thread_([this, pipe, limit, &truncated] {
              char buffer[65536];
              DWORD n = 0;
              while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                  const std::size_t room = text_.size() < limit ? limit - text_.size() : 0;
                  const std::size_t take = std::min<std::size_t>(room, n);
                  text_.append(buffer, take);
                  if (take < n) truncated = true;
              }
              const std::lock_guard lock(mutex_);
              done_ = true;
              ended_.notify_all();
          }) {}
    ~Reader() {
        if (thread_.joinable()) thread_.join();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False when the output is still open at the deadline.
    bool wait(const std::optional<Clock::time_point>& deadline) {
        std::unique_lock lock(mutex_);
        if (deadline) return ended_.wait_until(lock, *deadline, [this] { return done_; });
        ended_.wait(lock, [this] { return done_; });
        return true;
    }
    std::string take() {
        thread_.join();
        return std::move(text_);
    }

private:
    std::string text_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest exists
};

}  // namespace

CommandResult run_subprocess_cmd(const std::vector<std::string>& command, double timeout_seconds,
                                 const CommandOptions& options) {
    if (command.empty() || command[0].empty())
        throw std::system_error(EINVAL, std::generic_category(), "no command given");
    const Environment env = options.environment ? *options.environment : current_environment();
    const auto program = find_program(command[0], env);
    if (!program) throw std::system_error(ERROR_FILE_NOT_FOUND, std::system_category(), "cannot start " + command[0]);

    Pipe out(false), err(false);
    std::optional<Pipe> in;
    Handle null_input;
    if (options.input) {
        in.emplace(true);
    } else {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        *null_input.out() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                          OPEN_EXISTING, 0, nullptr);
        if (!null_input.get()) fail("NUL");
    }
    HANDLE inherited[3] = {in ? in->theirs.get() : null_input.get(), out.theirs.get(), err.theirs.get()};

    // Only these three handles go to the child: pipes that other threads are
    // making for their own commands at the same moment stay out of it.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> list_memory(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) fail("attribute list");
    const bool listed = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                    sizeof inherited, nullptr, nullptr) != 0;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inherited[0];
    startup.StartupInfo.hStdOutput = inherited[1];
    startup.StartupInfo.hStdError = inherited[2];
    startup.lpAttributeList = listed ? list : nullptr;

    // The command line is joined so that the child's parser gives back each argument.
    std::wstring line = platform::to_wide(join_command_line(command));
    std::wstring block = environment_block(env);
    const std::wstring folder = options.working_dir ? platform::to_wide(*options.working_dir) : std::wstring();
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL started = ::CreateProcessW(platform::to_wide(*program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                          flags, block.data(), folder.empty() ? nullptr : folder.c_str(),
                                          &startup.StartupInfo, &info);
    ::DeleteProcThreadAttributeList(list);
    if (!started) fail("cannot start " + command[0]);
    Handle process(info.hProcess), thread(info.hThread);
    // A job holds the command and whatever it starts, so a time-out ends them all.
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    const bool in_job = job.get() && ::AssignProcessToJobObject(job.get(), process.get());
    ::ResumeThread(thread.get());
    thread.reset();
    out.theirs.reset();
    err.theirs.reset();
    null_input.reset();

    CommandResult result;
    result.args = command;
    std::thread feeder;
    if (in) {
        in->theirs.reset();
        // The feeder closes the input once it is written, so the command sees its end;
        // one that stops reading or ends first fails the write and stops the feeder.
        feeder = std::thread([pipe = in->ours.release(), input = std::string_view(*options.input)] {
            std::string_view rest = input;
            DWORD n = 0;
            while (!rest.empty() &&
                   ::WriteFile(pipe, rest.data(), static_cast<DWORD>(std::min<std::size_t>(rest.size(), 65536)), &n,
                               nullptr))
                rest.remove_prefix(n);
            ::CloseHandle(pipe);
        });
    }
    Reader out_reader(out.ours.get(), options.max_output_bytes, result.truncated);
    Reader err_reader(err.ours.get(), options.max_output_bytes, result.truncated);

    const bool limited = timeout_seconds > 0 && std::isfinite(timeout_seconds);
    std::optional<Clock::time_point> deadline;
    if (limited)
        deadline = Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_seconds));
    // Its end and the end of both outputs, all within the time-out.
    const auto left_ms = [&]() -> DWORD {
        if (!deadline) return INFINITE;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        return left > 0 ? static_cast<DWORD>(left) : 0;
    };
    const bool ended = ::WaitForSingleObject(process.get(), left_ms()) == WAIT_OBJECT_0 && out_reader.wait(deadline) &&
                       err_reader.wait(deadline);
    if (!ended) {
        if (in_job) ::TerminateJobObject(job.get(), 1);
        else
            ::TerminateProcess(process.get(), 1);
        ::WaitForSingleObject(process.get(), INFINITE);
    }
    // With the command gone its input is closed too, so the feeder has stopped.
    if (feeder.joinable()) feeder.join();
    const std::string raw_out = out_reader.take(), raw_err = err_reader.take();
    if (!ended) command_runner_body::timed_out(command, timeout_seconds);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    result.returncode = static_cast<int>(static_cast<std::int32_t>(code));
    command_runner_body::finish(result, raw_out, raw_err, options);
    return result;
}

}  // namespace quorvane
