#include "platform/process_start.h"
#include "platform/posix/exec_arrays.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/posix/fd_io.h"
#include "platform/verified_executable.h"

extern char** environ;

namespace quorvane {

Environment current_environment() {
    Environment env;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        env.emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
    }
    return env;
}

ExecArrays::ExecArrays(const std::vector<std::string>& argv, const Environment& env) {
    for (const auto& [name, value] : env) {
        std::string entry = name;
        entry += '=';
        entry += value;
        env_strings.push_back(std::move(entry));
    }
    for (const auto& a : argv) argv_ptrs.push_back(const_cast<char*>(a.c_str()));
    argv_ptrs.push_back(nullptr);
    for (auto& s : env_strings) env_ptrs.push_back(s.data());
    env_ptrs.push_back(nullptr);
}

std::optional<std::string> find_program(const std::string& name, const Environment& env) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) return name;
    const auto it = env.find("PATH");
    std::istringstream dirs(it == env.end() ? std::string("/usr/local/bin:/usr/bin:/bin") : it->second);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path candidate =
            (dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir)) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

pid_t start_detached(const StartRequest& request) {
    if (request.argv.empty()) throw std::system_error(EINVAL, std::generic_category(), "no program given");
    const Environment env = request.environment ? *request.environment : current_environment();
    std::string program;
    if (request.exec_fd < 0) {
        auto found = find_program(request.argv[0], env);
        if (!found) throw std::system_error(ENOENT, std::generic_category(), "cannot start " + request.argv[0]);
        program = *found;
    }
    ExecArrays arrays(request.argv, env);

    // The pipe carries the grandchild's pid and, when exec fails, its errno;
    // it closes on a successful exec.
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int err = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        throw std::system_error(err, std::generic_category(), "fork");
    }
    if (middle == 0) {
        ::close(pipe_fds[0]);
        ::setsid();
        const pid_t child = ::fork();
        if (child < 0) {
            const int err = errno;
            const pid_t none = -1;
            write_all(pipe_fds[1], &none, sizeof none);
            write_all(pipe_fds[1], &err, sizeof err);
            ::_exit(1);
        }
        if (child > 0) {
            write_all(pipe_fds[1], &child, sizeof child);
            ::_exit(0);
        }
        ::signal(SIGPIPE, SIG_DFL);  // an ignored SIGPIPE would be inherited through exec
        // Detached: it keeps none of the starter's terminal or pipes (a reader
        // of the starter's output would otherwise wait for this process too).
        const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null_fd >= 0) {
            for (int fd = 0; fd <= 2; ++fd) ::dup2(null_fd, fd);
        }
        if (request.working_dir && ::chdir(request.working_dir->c_str()) != 0) {
            const int err = errno;
            write_all(pipe_fds[1], &err, sizeof err);
            ::_exit(127);
        }
        if (request.exec_fd >= 0) {
            // A script started from a descriptor is read by its interpreter through
            // /dev/fd, so only then does the descriptor stay open across exec.
            char magic[2] = {};
            if (::pread(request.exec_fd, magic, 2, 0) == 2 && magic[0] == '#' && magic[1] == '!')
                ::fcntl(request.exec_fd, F_SETFD, 0);
            if (request.exec_checked && !request.exec_checked->unchanged()) {
                const int err = ESTALE;
                write_all(pipe_fds[1], &err, sizeof err);
                ::_exit(127);
            }
            ::fexecve(request.exec_fd, arrays.argv_ptrs.data(), arrays.env_ptrs.data());
        } else
            ::execve(program.c_str(), arrays.argv_ptrs.data(), arrays.env_ptrs.data());
        const int err = errno;
        write_all(pipe_fds[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t child = -1;
    int err = 0;
    const bool have_pid = read_all(pipe_fds[0], &child, sizeof child);
    const bool exec_failed = read_all(pipe_fds[0], &err, sizeof err);
    ::close(pipe_fds[0]);
    if (!have_pid) throw std::system_error(ECHILD, std::generic_category(), "cannot start " + request.argv[0]);
    if (exec_failed && err == ESTALE && request.exec_checked)
        throw std::system_error(err, std::generic_category(),
                                "cannot start " + request.argv[0] + ": the file changed after its check");
    if (exec_failed || child < 0)
        throw std::system_error(err ? err : ECHILD, std::generic_category(), "cannot start " + request.argv[0]);
    return child;
}

}  // namespace quorvane
