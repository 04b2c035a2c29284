#pragma once
// The argument and environment arrays that execve takes.

#include <string>
#include <vector>

#include "platform/process_start.h"

namespace quorvane {

// For a forked child: the argument and environment arrays of execve.
struct ExecArrays {
    explicit ExecArrays(const std::vector<std::string>& argv, const Environment& env);
    std::vector<std::string> env_strings;
    std::vector<char*> argv_ptrs;
    std::vector<char*> env_ptrs;
};

}  // namespace quorvane
