/*
 * Keeps the machine description as machine.json in the temporary root and reads it from disk on
 * each call, so an edit made by another process is seen by the next one. Edits rewrite the whole
 * file through set_machine. activate() copies env() into the ScopedEnv member, which puts the old
 * values back on destruction.
 */
#include "support/sim_root.h"

#include <cstdlib>
#include <sstream>

namespace quorvane::test {

SimRoot::SimRoot() : SimRoot(sample_machine()) {}

SimRoot::SimRoot(const nlohmann::json& machine) { set_machine(machine); }

nlohmann::json SimRoot::machine() const { return nlohmann::json::parse(read_file(root() / "machine.json")); }

void SimRoot::set_machine(const nlohmann::json& machine) { write_file(root() / "machine.json", machine.dump(2)); }

void SimRoot::set_knob(const std::string& command, const nlohmann::json& knob) {
    auto m = machine();
    m["knobs"][command] = knob;
    set_machine(m);
}

std::vector<nlohmann::json> SimRoot::invocations() const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(read_file(root() / "winsim.log"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

std::map<std::string, std::string> SimRoot::env() const {
    const char* path = std::getenv("PATH");
    return {{"QRVN_SIM_ROOT", root().string()}, {"PATH", bin_dir() + ":" + (path ? path : "/usr/bin:/bin")}};
}

// env() is evaluated once, before the loop sets PATH, so one call puts the bin folder in front a
// single time.
void SimRoot::activate() {
    for (const auto& [name, value] : env()) env_.set(name, value);
}

std::string SimRoot::bin_dir() { return QRVN_WINSIM_BIN_DIR; }

nlohmann::json SimRoot::sample_machine() { return nlohmann::json::parse(read_file(sample_machine_file())); }

std::string SimRoot::sample_machine_file() { return QRVN_SAMPLE_MACHINE; }

}  // namespace quorvane::test
