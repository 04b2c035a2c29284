#pragma once
// A simulated Windows root in a temporary folder, holding a copy of the sample
// machine, with the simulated tools first on PATH.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quorvane::test {

class SimRoot {
public:
    SimRoot();
    explicit SimRoot(const nlohmann::json& machine);

    const std::filesystem::path& root() const { return dir_.path(); }
    nlohmann::json machine() const;
    void set_machine(const nlohmann::json& machine);
    // Sets the knob of one command (e.g. "signed_drivers") in machine.json.
    void set_knob(const std::string& command, const nlohmann::json& knob);
    // The command lines winsim received, in order, as {tool, args, command}.
    std::vector<nlohmann::json> invocations() const;
    // QRVN_SIM_ROOT and a PATH with the winsim bin folder first.
    std::map<std::string, std::string> env() const;
    // Puts env() into this process's environment until the root goes.
    void activate();

    static std::string bin_dir();
    static nlohmann::json sample_machine();
    static std::string sample_machine_file();

private:
    TempDir dir_;
    ScopedEnv env_;
};

}  // namespace quorvane::test
