#include "core/system_info.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/command_runner.h"
#include "platform/hardware_facts.h"
#include "platform/host_root.h"
#include "platform/system_facts.h"
#include "base/text.h"

namespace quorvane {
namespace {

constexpr double kGB = 1073741824.0;

double round_to(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

double gb(double bytes) { return round_to(bytes / kGB, 2); }

std::string or_fallback(const std::string& value, const std::string& fallback) {
    const std::string t = trimmed(value);
    return t.empty() ? fallback : t;
}

SysReport host_section(const platform::OsFacts& os) { return {{"hostname", os.node}}; }

SysReport os_section(const platform::OsFacts& os, const std::optional<platform::ManagementClasses>& wmi) {
    std::string edition;
    if (lower(os.system) == "windows") {
        try {
            const auto dot = os.version.rfind('.');
            const int build = os.version.empty() ? 0
                                                 : std::stoi(os.version.substr(dot == std::string::npos ? 0 : dot + 1));
            edition = build >= 22000 ? "Windows 11" : "Windows " + os.release;
        } catch (...) {
            edition = "Windows " + os.release;
        }
    } else {
        edition = os.system + " " + os.release;
    }
    if (wmi) {
        try {
            std::string caption = wmi->os_caption();
            for (std::size_t pos; (pos = caption.find("Microsoft ")) != std::string::npos;) caption.erase(pos, 10);
            caption = trimmed(caption);
            if (!caption.empty()) edition = caption;
        } catch (...) {
        }
    }
    const std::string machine = lower(os.machine);
    const bool is64 = machine.find("64") != std::string::npos;
    const bool arm = machine.find("arm") != std::string::npos || machine.find("aarch") != std::string::npos;
    return {{"os", os.system},
            {"edition", edition},
            {"release", os.release},
            {"version", os.version},
            {"architecture", arm && is64 ? std::string("ARM64") : os.machine},
            {"arch", is64 ? "64-bit" : "32-bit"},
            {"archX", arm ? (is64 ? "ARM64" : "ARM32") : (is64 ? "x64" : "x86")}};
}

SysReport processor_section(const std::optional<platform::ManagementClasses>& wmi) {
    const auto cpu = platform::cpu_facts();
    std::string name;
    if (wmi) {
        try {
            name = trimmed(wmi->processor_name());
        } catch (...) {
        }
    }
    if (name.empty()) name = cpu.description;
    SysReport s = {{"name", name}};
    s["physical_cores"] = cpu.physical_cores ? SysReport(*cpu.physical_cores) : SysReport(nullptr);
    s["total_cores"] = cpu.logical_cores;
    s["current_frequency_mhz"] = cpu.current_mhz ? SysReport(*cpu.current_mhz) : SysReport("N/A");
    return s;
}

SysReport ram_section(const std::optional<platform::ManagementClasses>& wmi) {
    const auto mem = platform::memory_facts();
    std::string type = "DDR";
    if (wmi) {
        try {
            static const std::map<int, std::string> types = {
                {20, "DDR"}, {21, "DDR2"}, {24, "DDR3"}, {26, "DDR4"}, {34, "DDR5"}};
            if (const auto code = wmi->memory_type_code(); code && types.count(*code)) type = types.at(*code);
        } catch (...) {
        }
    }
    const double total = static_cast<double>(mem.total_bytes);
    const double used = total - static_cast<double>(mem.available_bytes);
    return {{"total_gb", gb(total)},
            {"type", type},
            {"available_gb", gb(static_cast<double>(mem.available_bytes))},
            {"used_percent", total > 0 ? round_to(used / total * 100.0, 1) : 0.0}};
}

SysReport disks_section(const std::optional<platform::ManagementClasses>& wmi) {
    std::map<std::string, std::string> types;
    if (wmi) {
        try {
            for (const auto& drive : wmi->disk_drives()) {
                const std::string type = classify_disk_type(drive.media_type, drive.model, drive.caption);
                for (const auto& id : drive.logical_disks)
                    if (!id.empty()) types[upper(id)] = type;
            }
        } catch (...) {
            // keep what was mapped so far
        }
    }
    SysReport disks = SysReport::array();
    for (const auto& v : platform::mounted_volumes()) {
        if (v.options.find("cdrom") != std::string::npos || v.fstype.empty()) continue;
        platform::VolumeUsage u;
        try {
            u = platform::volume_usage(v);
        } catch (const std::exception& e) {
            // One volume that cannot be measured must not cost the whole report.
            spdlog::warn("System report: skipped volume {}: {}", v.mountpoint, e.what());
            continue;
        }
        std::string key = v.mountpoint;
        key.erase(std::remove(key.begin(), key.end(), '\\'), key.end());
        const auto it = types.find(upper(key));
        disks.push_back({{"device", v.device},
                         {"mountpoint", v.mountpoint},
                         {"fstype", v.fstype},
                         {"disk_type", it == types.end() ? std::string("Unknown") : it->second},
                         {"total_gb", gb(static_cast<double>(u.total))},
                         {"used_gb", gb(static_cast<double>(u.used))},
                         {"free_gb", gb(static_cast<double>(u.free))},
                         {"percent_used", u.percent}});
    }
    return disks;
}

SysReport motherboard_section(const std::optional<platform::ManagementClasses>& wmi) {
    if (!wmi) return {{"error", "Motherboard extraction requires Windows OS"}};
    try {
        const auto board = wmi->base_board();
        const auto system = wmi->computer_system();
        return {{"manufacturer", or_fallback(board.manufacturer, "Unknown")},
                {"product", or_fallback(board.product, "Unknown")},
                {"model", or_fallback(system.model, "Unknown")},
                {"serial_number", or_fallback(board.serial_number, "Unknown")}};
    } catch (const std::exception& e) {
        return {{"error", std::string("Failed to retrieve motherboard data: ") + e.what()}};
    }
}

SysReport gpu_section(const std::optional<platform::ManagementClasses>& wmi) {
    if (!wmi) return SysReport::array({{{"error", "GPU extraction via WMI requires Windows OS"}}});
    try {
        SysReport gpus = SysReport::array();
        for (const auto& v : wmi->video_controllers()) {
            SysReport g;
            g["name"] = or_fallback(v.name.value_or(""), "Unknown GPU");
            g["driver_version"] = v.driver_version && !v.driver_version->empty() ? *v.driver_version : "Unknown";
            g["vram_gb"] = v.adapter_ram && *v.adapter_ram > 0 ? SysReport(gb(static_cast<double>(*v.adapter_ram)))
                                                               : SysReport("Unknown/Dynamic");
            g["video_architecture"] = v.video_architecture ? SysReport(*v.video_architecture) : SysReport(nullptr);
            g["video_processor"] = v.video_processor && !v.video_processor->empty() ? *v.video_processor : "Unknown";
            gpus.push_back(std::move(g));
        }
        return gpus;
    } catch (const std::exception& e) {
        return SysReport::array({{{"error", std::string("Failed to retrieve GPU data: ") + e.what()}}});
    }
}

SysReport system_section() {
    std::string maker = "Generic", model = "Unknown";
    try {
        const auto r = run_subprocess_cmd(
            {"powershell", "-NoProfile", "-NonInteractive", "-Command",
             "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; Get-CimInstance Win32_ComputerSystem | "
             "Select-Object Manufacturer, Model | ConvertTo-Json"});
        if (!trimmed(r.out).empty()) {
            const auto doc = nlohmann::json::parse(r.out, nullptr, false);
            if (doc.is_object()) {
                const auto text = [&](const char* key, const std::string& fallback) {
                    const auto it = doc.find(key);
                    return it != doc.end() && it->is_string() ? or_fallback(it->get<std::string>(), fallback)
                                                              : fallback;
                };
                maker = text("Manufacturer", "Generic");
                model = text("Model", "Unknown");
            }
        }
    } catch (const std::exception&) {
        // a missing, failing or timed-out command keeps the defaults
    }
    return {{"manufacturer", maker}, {"model", model}};
}

const std::map<std::string, std::string>& aliases() {
    static const std::map<std::string, std::string> table = {
        {"hostname", "host"}, {"os", "os_information"}, {"cpu", "processor"}, {"processor", "processor"},
        {"ram", "ram"},       {"disk", "disks"},        {"disks", "disks"},   {"motherboard", "motherboard"},
        {"gpu", "gpu"},       {"gpus", "gpu"},          {"system", "system"}};
    return table;
}

}  // namespace

std::string classify_disk_type(const std::string& media_type, const std::string& model, const std::string& caption) {
    const std::string text = lower(media_type + " " + model + " " + caption);
    if (text.find("solid state") != std::string::npos || text.find("ssd") != std::string::npos) return "SSD";
    if (text.find("fixed") != std::string::npos || text.find("hard") != std::string::npos) return "HDD";
    if (text.find("external") != std::string::npos || text.find("usb") != std::string::npos) return "External Drive";
    return "HDD";
}

SysReport build_system_report() {
    const auto os = platform::os_facts();
    std::optional<platform::ManagementClasses> wmi;
    try {
        wmi = platform::ManagementClasses::open();
    } catch (...) {
    }
    SysReport report = SysReport::object();
    report["host"] = host_section(os);
    report["os_information"] = os_section(os, wmi);
    report["processor"] = processor_section(wmi);
    report["ram"] = ram_section(wmi);
    report["disks"] = disks_section(wmi);
    report["motherboard"] = motherboard_section(wmi);
    report["gpu"] = gpu_section(wmi);
    report["system"] = system_section();
    return report;
}

SysInfoExtractor& SysInfoExtractor::holder() {
    static SysInfoExtractor* const _instance = new SysInfoExtractor();
    return *_instance;
}

SysInfoExtractor& SysInfoExtractor::instance() {
    SysInfoExtractor& self = holder();
    std::lock_guard lock(self.mutex_);
    if (!self._initialized) {
        self._cached_report = build_system_report();
        self._initialized = true;
    }
    return self;
}

void SysInfoExtractor::forget_report() {
    SysInfoExtractor& self = holder();
    std::lock_guard lock(self.mutex_);
    self._cached_report = SysReport::object();
    self._initialized = false;
}

void SysInfoExtractor::refresh_data() {
    SysReport fresh = build_system_report();
    std::lock_guard lock(mutex_);
    _cached_report = std::move(fresh);
}

SysReport SysInfoExtractor::get(const std::string& component) const {
    const auto it = aliases().find(lower(component));
    if (it == aliases().end()) throw InvalidComponentRequest(component);
    std::lock_guard lock(mutex_);
    const auto section = _cached_report.find(it->second);
    if (section == _cached_report.end()) throw InvalidComponentRequest(component);
    return *section;
}

SysReport SysInfoExtractor::get_batch(const std::vector<std::string>& components) const {
    SysReport out = SysReport::object();
    for (const auto& c : components) {
        try {
            out[lower(c)] = get(c);
        } catch (const InvalidComponentRequest& e) {
            out[lower(c)] = {{"error", e.what()}};
        }
    }
    return out;
}

SysReport SysInfoExtractor::get_full_report() const {
    static const std::vector<std::pair<std::string, std::string>> names = {{"Host", "host"},
                                                                           {"OS_Information", "os_information"},
                                                                           {"Processor", "processor"},
                                                                           {"RAM", "ram"},
                                                                           {"Disks", "disks"},
                                                                           {"Motherboard", "motherboard"},
                                                                           {"GPU", "gpu"},
                                                                           {"System", "system"}};
    std::lock_guard lock(mutex_);
    SysReport out = SysReport::object();
    for (const auto& [shown, key] : names) out[shown] = _cached_report.value(key, SysReport());
    return out;
}

}  // namespace quorvane
