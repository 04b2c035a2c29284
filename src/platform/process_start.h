#pragma once
// Starting programs directly (never through a shell), with an argument vector
// and an environment built by the caller.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class VerifiedExecutable;

using Environment = std::map<std::string, std::string>;

// The current process's environment as a map.
Environment current_environment();

struct StartRequest {
    std::vector<std::string> argv;           // argv[0] is the program (path, or name looked up on PATH)
    std::optional<Environment> environment;  // nothing: inherit the caller's
    std::optional<std::string> working_dir;
    // When >= 0 the program is started from this open descriptor instead of
    // argv[0], so the bytes that run are the ones the descriptor was checked for.
    int exec_fd = -1;
    // The check behind exec_fd, when there is one: asked in the new process just
    // before the program starts, a file changed since its check is not started
    // (std::system_error with ESTALE).
    const VerifiedExecutable* exec_checked = nullptr;
};

// Starts the program as a process of its own that the caller does not wait
// for (it is not left behind as a zombie), with its standard streams on the
// null device, and returns its process id. Throws
// std::system_error when it cannot be started (missing file, no access, a
// checked file changed since its check).
pid_t start_detached(const StartRequest& request);

// Resolves a program name without a slash on PATH of `env` (as execvp does);
// nothing when it is not found.
std::optional<std::string> find_program(const std::string& name, const Environment& env);

}  // namespace quorvane
