#pragma once
// The PowerShell queries of the driver inventory, answered from the simulated machine.

#include <string>
#include <vector>

#include "sim_machine.h"

namespace quorvane::winsim {

struct Answer {
    int exit_code = 0;
    std::string out;
    std::string err;
};

// Names the query that a script is (e.g. "signed_drivers"); empty when the
// script is not one the simulator knows.
std::string recognise_script(const std::string& script);

// Runs `powershell <args>`; throws SimError for a command line it does not know.
Answer run_powershell(const SimMachine& machine, const std::vector<std::string>& args);

}  // namespace quorvane::winsim
