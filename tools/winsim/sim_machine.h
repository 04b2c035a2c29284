#pragma once
// The simulated machine: $QRVN_SIM_ROOT/machine.json and the invocation log beside it.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    int exit_code = 1;            // for mode "fail"
    std::string message;          // stderr text for mode "fail"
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

// Upper-cases ASCII letters only (device ids are ASCII; Windows compares them without case).
std::string upper_ascii(std::string text);

}  // namespace quorvane::winsim
