#pragma once
// pnputil: exporting a published driver package and adding one back.

#include <string>
#include <vector>

#include "powershell.h"

namespace quorvane::winsim {

// Runs `pnputil <args>`: "/export-driver <oemN.inf> <folder>" writes the package
// of the devices published under that name; "/add-driver <inf> /install" adds a
// package and installs it on the devices its models name (their version, date
// and INF change). A package a device leaves stays in machine.json's
// "driver_store" and can still be exported, and added back under its published
// name, as on Windows. A package whose install section holds a Reboot or
// Restart directive asks for a restart (exit 3010) once installed. Knobs "export_driver" and "add_driver": mode "fail"
// (exit code, message) or, for add_driver, "reboot" (installed, exit 3010) or "staged" (stored, no device takes it:
// exit 259). Throws SimError for a command line it does not know. Exit codes are the Windows ones; a POSIX exit status
// keeps only their low 8 bits (3010 arrives as 194, 259 as 3).
Answer run_pnputil(const SimMachine& machine, const std::vector<std::string>& args);

}  // namespace quorvane::winsim
