#pragma once
// The commands around a driver update: expand (CAB listing and extraction),
// shutdown (restart in 60 s, abort), the System Restore checkpoint script, the
// restore wizard's start and the live lookup of one device.

#include <optional>
#include <string>
#include <vector>

#include "powershell.h"

namespace quorvane::winsim {

// machine.json:
//   "pending_restart": {seconds, comment} or absent; when it falls due the
//   simulated desktop session ends (session_end.h)
//   "system_restore": {"points": [{sequence_number, description, type, creation_time (epoch s)}],
//                      "vss_startable": true}
// Knobs: "expand", "shutdown", "restore_point" (mode fail -> rejected checkpoint,
// "garbage" -> errors only, "vss_disabled", "no_protection"), "live_device",
// "restore_wizard" (mode fail -> the wizard does not start).
// Also "powershell Start-Process rstrui.exe", the restore wizard's start.
// Nothing when the command line is not one of these.
std::optional<Answer> run_update_tool(const SimMachine& machine, const std::string& tool,
                                      const std::vector<std::string>& args);

}  // namespace quorvane::winsim
