#pragma once
// The simulated machine: $QRVN_SIM_ROOT/machine.json and the invocation log beside it.
//
// machine.json: {"knobs": {<command or tool>: Knob}, "devices": [Device, ...]}
// Device: device_id, device_name (DeviceName of the signed-driver list; null or
// "" for a nameless driver), class, driver_version, driver_date (milliseconds
// since 1970, written as "\/Date(ms)\/", or any raw JSON value), provider,
// manufacturer, inf_name, hardware_ids, compatible_ids; optional:
//   friendly_name, caption      what Get-PnpDevice shows (default: device_name)
//   signed: false               absent from Win32_PnPSignedDriver
//   pnp_device: false           absent from Get-PnpDevice (and its per-device reads)
//   registry: false | {instance_id, driver_version, inf_path}   the Enum/Class keys
//   entity: false | {hardware_ids, compatible_ids}             Win32_PnPEntity
//   signed_hardware_id          HardwareID of the signed-driver list (default: the first id)
//   properties: {"DEVPKEY_Device_...": value}                  per-device property reads
// Commands: signed_drivers, registry_walk, pnp_devices, pnp_info_fallback,
// pnp_entities, hardware_id_fallback.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace quorvane::winsim {

// A command line the simulator does not know, or a machine it cannot read:
// reported on stderr with a non-zero exit code.
struct SimError {
    int exit_code;
    std::string message;
};

// What a knob of machine.json makes a command do instead of its normal answer.
struct Knob {
    std::string mode = "normal";  // normal | fail | garbage | empty | truncated
    int delay_ms = 0;
    int exit_code = 1;    // for mode "fail"
    std::string message;  // stderr text for mode "fail"
};

class SimMachine {
public:
    // Reads QRVN_SIM_ROOT and machine.json; throws SimError when either is missing or broken.
    static SimMachine load();

    const std::filesystem::path& root() const { return root_; }
    const nlohmann::json& data() const { return data_; }
    const nlohmann::json& devices() const;

    // The knob for a command (e.g. "signed_drivers"); a knob named after the
    // tool ("powershell") applies to all of its commands.
    Knob knob(const std::string& tool, const std::string& command) const;

    // Appends one JSON line {tool, args, command} to winsim.log under a file lock.
    void log_invocation(const std::string& tool, const std::vector<std::string>& args,
                        const std::string& command) const;

    // Changes machine.json under a file lock: re-reads it, applies `change` and
    // writes the result atomically (temporary file, then rename).
    void update(const std::function<void(nlohmann::json&)>& change) const;

private:
    std::filesystem::path root_;
    nlohmann::json data_;
};

// Changes a state file of the root under its lock ("<file>.lock", as the
// program takes it): `read` gives the current content, `change` edits it, and
// the result replaces the file atomically.
void update_state_file(const std::filesystem::path& file, const std::function<void(nlohmann::json&)>& change,
                       const std::function<nlohmann::json()>& read);

}  // namespace quorvane::winsim
