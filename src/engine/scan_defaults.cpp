#include <stdexcept>

#include "engine/driver_scan_pipeline.h"
#include "engine/driver_scanner.h"

namespace quorvane {

CommandRunner default_command_runner() {
    return [](const std::vector<std::string>&, int) -> CommandOutput {
        throw std::runtime_error("the hidden command runner is not available in this build");
    };
}

FactsSource default_facts_source() {
    return []() -> ScanFacts { throw std::runtime_error("the system report is not available in this build"); };
}

}  // namespace quorvane
