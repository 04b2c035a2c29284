#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvane::test {

struct ChildResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Starts argv[0] with argv and the current environment plus `extra_env`
// (an empty value unsets the variable).
int start_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env = {});
// Like start_child, with both outputs appended to `log`; the child dies with
// this test process, so a failed test never leaves one behind holding its pipes.
int start_watched_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env,
                        const std::filesystem::path& log);
// Waits for a started child and returns its exit code.
int wait_child(int pid);
// Runs a program to its end and captures both outputs.
ChildResult run_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env = {});

// Path of a helper program built beside the test fixtures.
std::string helper_path(const std::string& name);

}  // namespace quorvane::test
