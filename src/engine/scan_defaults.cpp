#include "base/command_runner.h"
#include "core/machine_identity.h"
#include "engine/driver_scan_pipeline.h"
#include "engine/driver_scanner.h"

namespace quorvane {

CommandRunner default_command_runner() {
    return [](const std::vector<std::string>& argv, int timeout_seconds) {
        CommandResult result = run_subprocess_cmd(argv, timeout_seconds);
        // Cut output would be read as a smaller inventory than the machine has.
        if (result.truncated) throw DriverScanError("The output of " + argv.front() + " went past the capture limit");
        return CommandOutput{result.returncode, std::move(result.out), std::move(result.err)};
    };
}

FactsSource default_facts_source() {
    return [] {
        ScanFacts facts;
        facts.fingerprint = generate_hardware_fingerprint();
        return facts;
    };
}

}  // namespace quorvane
