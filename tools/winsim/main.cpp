// winsim: answers the Windows command lines the program sends, from a
// simulated machine. Unknown command lines fail loudly; nothing is faked.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_runner.h"
#include "pnputil.h"
#include "powershell.h"
#include "profile.h"
#include "session_end.h"
#include "sim_machine.h"
#include "update_tools.h"

namespace {

using namespace quorvane::winsim;

std::string tool_name(const char* argv0) {
    std::string name = std::filesystem::path(argv0).filename().string();
    if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
    return name;
}

int write_out(const Answer& answer) {
    std::fwrite(answer.out.data(), 1, answer.out.size(), stdout);
    std::fwrite(answer.err.data(), 1, answer.err.size(), stderr);
    return answer.exit_code;
}

int run(const std::string& tool, const std::vector<std::string>& args) {
    // Under its own name: the set-up of a simulated root, not a Windows tool.
    if (tool == "winsim" && args == std::vector<std::string>{"profile"}) {
        const char* root = std::getenv("QRVN_SIM_ROOT");
        if (!root || !*root) throw SimError{3, "QRVN_SIM_ROOT is not set"};
        ensure_profile_keys(root);
        return 0;
    }
    if (tool == "winsim" && args.size() == 2 && args[0] == "session-end") return watch_session_end(args[1]);
    const SimMachine machine = SimMachine::load();
    if (const auto answer = run_update_tool(machine, tool, args)) return write_out(*answer);
    if (tool == "powershell") return write_out(run_powershell(machine, args));
    if (tool == "pnputil") return write_out(run_pnputil(machine, args));
    machine.log_invocation(tool, args, "");
    std::string line = tool;
    for (const auto& arg : args) line += " " + arg;
    throw SimError{2, "command line not simulated: " + line.substr(0, 300)};
}

// Windows codes such as 3010 do not fit a POSIX exit status: the whole code
// also goes to the file the caller names, and the status keeps its low byte.
int exit_with(int code) {
    if (const char* file = std::getenv(quorvane::WIDE_EXIT_CODE_VARIABLE); file && *file) {
        if (std::FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%d", code);
            std::fclose(out);
        }
    }
    return code & 0xFF;
}

int run_tool(const std::string& tool, const std::vector<std::string>& args) {
    try {
        return run(tool, args);
    } catch (const SimError& e) {
        std::cerr << "winsim: " << e.message << "\n";
        return e.exit_code;
    } catch (const std::exception& e) {
        std::cerr << "winsim: " << tool << ": " << e.what() << "\n";
        return 4;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tool = tool_name(argc > 0 ? argv[0] : "winsim");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::cout.flush();
    const int code = run_tool(tool, args);
    std::fflush(stdout);
    return exit_with(code);
}
