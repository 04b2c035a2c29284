#pragma once
// One-time launch tokens: the main program starts a companion with a fresh
// token in the companion's environment and in a token file in the app-data
// folder; the companion runs only when both are present and equal.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/verified_executable.h"

namespace quorvane {

struct LaunchAuth {
    static inline const std::string ENV_VAR_NAME = "QRVN_LAUNCH_TOKEN";
};

// The token files of one folder (the app-data folder unless told otherwise).
class LaunchTokens {
public:
    LaunchTokens();
    explicit LaunchTokens(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Throws std::invalid_argument for a name that is not a bare file name.
    std::filesystem::path token_file_path(const std::string& token_filename) const;
    // Draws a token and writes it to a new owner-only file, replacing what was
    // there (a link is replaced, never followed). Logged and thrown on failure.
    std::string write(const std::string& token_filename) const;
    // Writes a fresh token and starts `cmd` with it in a copy of this process's
    // environment; the file is removed again when the start fails.
    pid_t spawn(const std::vector<std::string>& cmd, const std::string& token_filename) const;
    // The same for a checked program, started from its open descriptor;
    // `args` follow the program's own path as argv[0].
    pid_t spawn(const VerifiedExecutable& exe, const std::vector<std::string>& args,
                const std::string& token_filename) const;
    // The companion's check: always deletes the file, removes the variable from
    // this process's environment, and compares in constant time.
    bool verify(const std::string& token_filename) const;

private:
    pid_t spawn_request(std::vector<std::string> argv, const VerifiedExecutable* exe,
                        const std::string& token_filename) const;
    std::filesystem::path folder_;
};

// The system's side of the check (posix/ and win32/): the token file's text
// ("" when it is no small regular file), the variable's value (removed from
// this process's environment), and the file's removal (a link, not its target).
namespace launch_token_files {
std::string read(const std::filesystem::path& path);
std::string take_from_environment();
void remove(const std::filesystem::path& path);
}  // namespace launch_token_files

std::filesystem::path _token_file_path(const std::string& token_filename);
// Owner-only access; best effort, a failure is logged as a warning.
void _restrict_to_current_user(const std::filesystem::path& path);
std::string write_launch_token(const std::string& token_filename);
pid_t spawn_with_token(const std::vector<std::string>& cmd, const std::string& token_filename);
bool verify_launch_token(const std::string& token_filename);

}  // namespace quorvane
