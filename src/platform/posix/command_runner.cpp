#include "platform/command_runner.h"
#include "platform/command_runner_body.h"
#include "platform/posix/exec_arrays.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <cmath>
#include <system_error>

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        close_fd(read);
        close_fd(write);
    }
};

// Reads what is there into `sink`, up to `limit`; false at end of stream.
bool drain(int fd, std::string& sink, std::size_t limit, bool& truncated) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    const std::size_t room = sink.size() < limit ? limit - sink.size() : 0;
    const std::size_t take = std::min(room, static_cast<std::size_t>(n));
    sink.append(buffer, take);
    if (take < static_cast<std::size_t>(n)) truncated = true;
    return true;
}

// Writing to a command that has already ended must not kill this process:
// SIGPIPE is held back on this thread while the runner feeds the input.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~SigpipeBlock() {
        if (!was_pending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&set_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t set_{}, old_{};
    bool was_pending_ = false;
};

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1;
}

// Windows exit codes are 32 bits wide (3010: restart needed), a POSIX exit
// status keeps 8. The simulated Windows tools write their whole code to the
// file this names; the runner takes it when its low byte matches the status.
class WideExitCode {
public:
    WideExitCode() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrvn-exit-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        ::close(fd);
        path_ = pattern;
    }
    ~WideExitCode() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    WideExitCode(const WideExitCode&) = delete;
    WideExitCode& operator=(const WideExitCode&) = delete;

    const std::string& path() const { return path_; }

    int widen(int status) const {
        if (path_.empty() || status < 0) return status;
        std::ifstream in(path_);
        long long code = 0;
        if (!(in >> code) || code < INT32_MIN || code > UINT32_MAX) return status;
        const int wide = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(code)));
        return (static_cast<std::uint32_t>(wide) & 0xFFu) == static_cast<std::uint32_t>(status) ? wide : status;
    }

private:
    std::string path_;
};

}  // namespace

CommandResult run_subprocess_cmd(const std::vector<std::string>& command, double timeout_seconds,
                                 const CommandOptions& options) {
    if (command.empty() || command[0].empty())
        throw std::system_error(EINVAL, std::generic_category(), "no command given");
    Environment env = options.environment ? *options.environment : current_environment();
    const auto program = find_program(command[0], env);
    if (!program) throw std::system_error(ENOENT, std::generic_category(), "cannot start " + command[0]);
    WideExitCode wide_exit;
    if (!wide_exit.path().empty()) env[WIDE_EXIT_CODE_VARIABLE] = wide_exit.path();
    ExecArrays arrays(command, env);

    Pipe out, err, status, in;
    const int null_fd = options.input ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!options.input && null_fd < 0) throw std::system_error(errno, std::generic_category(), "/dev/null");

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int e = errno;
        if (null_fd >= 0) ::close(null_fd);
        throw std::system_error(e, std::generic_category(), "fork");
    }
    if (pid == 0) {
        // A group of its own, so a time-out can end everything the command started.
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(options.input ? in.read : null_fd, 0);
        ::dup2(out.write, 1);
        ::dup2(err.write, 2);
        int e = 0;
        if (options.working_dir && ::chdir(options.working_dir->c_str()) != 0) e = errno;
        if (e == 0) {
            ::execve(program->c_str(), arrays.argv_ptrs.data(), arrays.env_ptrs.data());
            e = errno;
        }
        [[maybe_unused]] auto ignored = ::write(status.write, &e, sizeof e);
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also from here, so the group exists before any kill
    if (null_fd >= 0) ::close(null_fd);
    close_fd(out.write);
    close_fd(err.write);
    close_fd(status.write);
    close_fd(in.read);

    int start_error = 0;
    if (::read(status.read, &start_error, sizeof start_error) == static_cast<ssize_t>(sizeof start_error)) {
        wait_for(pid);
        throw std::system_error(start_error, std::generic_category(), "cannot start " + command[0]);
    }

    CommandResult result;
    result.args = command;
    std::string raw_out, raw_err;
    std::string_view pending_input;
    std::optional<SigpipeBlock> sigpipe_block;
    if (options.input) {
        sigpipe_block.emplace();
        pending_input = *options.input;
        ::fcntl(in.write, F_SETFL, O_NONBLOCK);
        if (pending_input.empty()) close_fd(in.write);
    }
    const bool limited = timeout_seconds > 0 && std::isfinite(timeout_seconds);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limited ? timeout_seconds : 0));
    bool timed_out = false;
    while (out.read >= 0 || err.read >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        int* owners[3];
        for (int* fd : {&out.read, &err.read}) {
            if (*fd >= 0) {
                fds[count] = {*fd, POLLIN, 0};
                owners[count++] = fd;
            }
        }
        if (in.write >= 0) {
            fds[count] = {in.write, POLLOUT, 0};
            owners[count++] = &in.write;
        }
        int wait_ms = -1;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timed_out = true;
                break;
            }
            wait_ms = static_cast<int>(std::min<long long>(left, 1000));
        }
        const int ready = ::poll(fds, count, wait_ms);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        for (nfds_t k = 0; k < count; ++k) {
            if (!fds[k].revents) continue;
            int& fd = *owners[k];
            if (&fd == &in.write) {
                const ssize_t n = ::write(fd, pending_input.data(), pending_input.size());
                if (n > 0) pending_input.remove_prefix(static_cast<std::size_t>(n));
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || pending_input.empty()) close_fd(fd);
                continue;
            }
            std::string& sink = &fd == &out.read ? raw_out : raw_err;
            if (!drain(fd, sink, options.max_output_bytes, result.truncated)) close_fd(fd);
        }
    }
    close_fd(in.write);

    // A command can close its outputs and go on running: the time-out holds for its end too.
    // (Where the kernel gives no process descriptor, the wait below has no bound.)
    if (!timed_out && limited) {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd >= 0) {
            for (;;) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) {
                    timed_out = true;
                    break;
                }
                pollfd p{pidfd, POLLIN, 0};
                const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
                if (ready > 0 || (ready < 0 && errno != EINTR)) break;
            }
            ::close(pidfd);
        }
    }

    if (timed_out) {
        ::kill(-pid, SIGKILL);
        wait_for(pid);
        command_runner_body::timed_out(command, timeout_seconds);
    }
    result.returncode = wide_exit.widen(wait_for(pid));
    command_runner_body::finish(result, raw_out, raw_err, options);
    return result;
}

}  // namespace quorvane
