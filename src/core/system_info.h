#pragma once
// The system report: one snapshot per process of host, OS, processor, memory,
// volumes, board, graphics and maker/model.

#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane {

using SysReport = nlohmann::ordered_json;

class InvalidComponentRequest : public std::invalid_argument {
public:
    explicit InvalidComponentRequest(const std::string& request)
        : std::invalid_argument("Invalid component request: '" + request + "'.") {}
};

// Collects the eight sections from the platform in their order ("host",
// "os_information", "processor", "ram", "disks", "motherboard", "gpu",
// "system"). Throws when core counts, clock, memory or the volume list cannot
// be read; a volume that cannot be measured is logged and left out.
SysReport build_system_report();

class SysInfoExtractor {
public:
    // The one instance of the process, collected on first use. Throws when the
    // collection fails; the next call then tries again. A call that arrives
    // during the first collection waits for it.
    static SysInfoExtractor& instance();
    // Drops the collected report, so the next instance() collects again: for a
    // test process that moves from one injected machine to the next.
    static void forget_report();

    // Collects the report again and replaces it as a whole.
    void refresh_data();
    // A section by its request name, any letter case ("cpu", "disks", ...).
    // Throws InvalidComponentRequest for other names.
    SysReport get(const std::string& component) const;
    // Each request under its lower-cased text: the section or {"error": ...}.
    SysReport get_batch(const std::vector<std::string>& components) const;
    // All sections under "Host", "OS_Information", "Processor", "RAM",
    // "Disks", "Motherboard", "GPU", "System".
    SysReport get_full_report() const;

    SysInfoExtractor(const SysInfoExtractor&) = delete;
    SysInfoExtractor& operator=(const SysInfoExtractor&) = delete;

private:
    SysInfoExtractor() = default;
    static SysInfoExtractor& holder();
    mutable std::mutex mutex_;
    SysReport _cached_report = SysReport::object();
    bool _initialized = false;
};

// The disk type that a drive's media type, model and caption speak of.
std::string classify_disk_type(const std::string& media_type, const std::string& model, const std::string& caption);

}  // namespace quorvane
