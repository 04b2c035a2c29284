#pragma once
// The PowerShell queries of the driver inventory, answered from the simulated machine.

#include <initializer_list>
#include <string>
#include <vector>

#include "sim_machine.h"

namespace quorvane::winsim {

struct Answer {
    int exit_code = 0;
    std::string out;
    std::string err;
};

// What the program puts before every script it sends.
inline const std::string UTF8_PREFIX = "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; ";

// The program's command form: -NoProfile -NonInteractive -Command <script>.
bool is_command_form(const std::vector<std::string>& args);

// Every one of `parts` stands somewhere in `text`.
bool contains_all(const std::string& text, std::initializer_list<const char*> parts);

// Runs `powershell <args>`; throws SimError for a command line it does not know.
Answer run_powershell(const SimMachine& machine, const std::vector<std::string>& args);

}  // namespace quorvane::winsim
