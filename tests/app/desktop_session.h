#pragma once
// A program on a desktop of its own (helpers/desktop_keeper.cpp) that leaves
// nothing running once the case is over: the end of this object, a failed
// assertion's return or the death of the test process all close the keeper's
// pipe, and the keeper ends the program, whatever it started and the X server.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/child_process.h"

extern char** environ;

namespace quorvane::test {

class DesktopSession {
public:
    // `env` is added to this process's environment (an empty value unsets).
    DesktopSession(const std::vector<std::string>& program, const std::map<std::string, std::string>& env,
                   const std::filesystem::path& exit_code_file) {
        std::vector<std::string> args{helper_path("desktop_keeper"), exit_code_file.string()};
        args.insert(args.end(), program.begin(), program.end());
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : env) {
            if (value.empty()) all.erase(name);
            else
                all[name] = value;
        }
        std::vector<std::string> entries;
        for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
        // Made before the fork: the child only rewires its input and replaces itself.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : entries) envp.push_back(e.data());
        envp.push_back(nullptr);

        int control[2];
        if (::pipe2(control, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::dup2(control[0], 0);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(control[0]);
        control_ = control[1];
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession() {
        ::close(control_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

private:
    int pid_ = -1;
    int control_ = -1;
};

}  // namespace quorvane::test
