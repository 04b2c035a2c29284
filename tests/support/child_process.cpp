/*
 * Starts programs by fork and exec with a changed environment and turns the way they end into one
 * number. The forked child goes into exec_child, which never returns, so what follows that call
 * runs in the parent alone. A caller that receives a pid has to reap it, while run_child waits by
 * itself and reads the captured files afterwards.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// Changes the environment of the forked copy only. execv does not search PATH, so argv[0] must be
// a path; if it fails, the child ends with 127, and _exit skips the exit handlers inherited from
// the test.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    for (const auto& [name, value] : env) {
        if (value.empty()) ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

}  // namespace

int start_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) exec_child(argv, extra_env);
    return pid;
}

int start_watched_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env,
                        const std::filesystem::path& log) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // If the log cannot be opened, the child keeps the outputs it inherited.
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    exec_child(argv, extra_env);
}

int wait_child(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal gives 128 plus its number: SIGKILL, 9, becomes 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ChildResult run_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env) {
    TempDir dir;
    // With files instead of pipes, a child that prints a lot cannot block while the parent sits in
    // wait_child.
    const auto out_path = dir / "out";
    const auto err_path = dir / "err";
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        exec_child(argv, extra_env);
    }
    ChildResult result;
    result.exit_code = wait_child(pid);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

std::string helper_path(const std::string& name) { return std::string(QRVN_TEST_BIN_DIR) + "/" + name; }

}  // namespace quorvane::test
