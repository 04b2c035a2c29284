#include "platform/hardware_facts.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "base/text.h"
#include "platform/host_root.h"
#include "platform/system_facts.h"

namespace quorvane::platform {
namespace {

namespace fs = std::filesystem;

// The name the first processor block gives the processor; empty when it gives none.
std::string cpu_description(const CpuInfoBlock& first) {
    for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
        if (auto it = first.find(key); it != first.end() && !it->second.empty()) return it->second;
    }
    return {};
}

bool lists_a_processor(const std::vector<CpuInfoBlock>& blocks) {
    for (const auto& b : blocks)
        if (b.count("processor")) return true;
    return false;
}

std::optional<double> to_double(const std::string& text) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used == 0 || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// Octal escapes of /proc/mounts ("\040" for a blank).
std::string unescape_mount(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto octal = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '7'; };
        if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string upper_hex4(const std::string& id) { return upper(id.rfind("0x", 0) == 0 ? id.substr(2) : id); }

std::string vendor_name(const std::string& vendor_id) {
    static const std::map<std::string, std::string> names = {{"10DE", "NVIDIA"}, {"1002", "AMD"},  {"8086", "Intel"},
                                                             {"1AF4", "Virtio"}, {"1234", "QEMU"}, {"15AD", "VMware"}};
    const auto it = names.find(upper_hex4(vendor_id));
    return it == names.end() ? std::string() : it->second;
}

}  // namespace

CpuFacts cpu_facts() {
    const auto text = read_host_file("/proc/cpuinfo");
    if (!text) throw std::runtime_error("cannot read /proc/cpuinfo");
    const auto blocks = cpuinfo_blocks(*text);
    CpuFacts facts;
    std::set<std::pair<std::string, std::string>> cores;
    bool core_ids = !blocks.empty();
    for (const auto& b : blocks) {
        if (!b.count("processor")) continue;
        ++facts.logical_cores;
        const auto phys = b.find("physical id"), core = b.find("core id");
        if (phys == b.end() || core == b.end()) core_ids = false;
        else
            cores.emplace(phys->second, core->second);
    }
    if (facts.logical_cores == 0) throw std::runtime_error("no processor listed in /proc/cpuinfo");
    if (core_ids && !cores.empty()) facts.physical_cores = static_cast<int>(cores.size());
    const auto& first = blocks.front();
    if (auto it = first.find("cpu MHz"); it != first.end()) facts.current_mhz = to_double(it->second);
    if (!facts.current_mhz) {
        if (auto khz = to_double(read_host_text("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq")))
            facts.current_mhz = *khz / 1000.0;
    }
    facts.description = cpu_description(first);
    return facts;
}

MemoryFacts memory_facts() {
    const auto text = read_host_file("/proc/meminfo");
    if (!text) throw std::runtime_error("cannot read /proc/meminfo");
    std::map<std::string, std::uint64_t> kib;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t value = 0;
        if (fields >> key >> value && !key.empty() && key.back() == ':') kib[key.substr(0, key.size() - 1)] = value;
    }
    if (!kib.count("MemTotal")) throw std::runtime_error("no MemTotal in /proc/meminfo");
    MemoryFacts facts;
    facts.total_bytes = kib["MemTotal"] * 1024;
    facts.available_bytes = (kib.count("MemAvailable") ? kib["MemAvailable"] : kib["MemFree"] + kib["Cached"]) * 1024;
    return facts;
}

std::vector<Volume> mounted_volumes() {
    const auto text = read_host_file("/proc/mounts");
    if (!text) throw std::runtime_error("cannot read /proc/mounts");
    std::vector<Volume> volumes;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Volume v;
        if (!(fields >> v.device >> v.mountpoint >> v.fstype >> v.options)) continue;
        if (v.device.rfind("/dev/", 0) != 0) continue;
        v.device = unescape_mount(v.device);
        v.mountpoint = unescape_mount(v.mountpoint);
        volumes.push_back(std::move(v));
    }
    return volumes;
}

VolumeUsage volume_usage(const Volume& volume) {
    struct statvfs st {};
    if (::statvfs(host_path(volume.mountpoint).c_str(), &st) != 0) {
        const int err = errno;
        const std::string message = volume.mountpoint + ": " + std::strerror(err);
        if (err == EACCES || err == EPERM) throw VolumeAccessDenied(message);
        throw std::runtime_error(message);
    }
    VolumeUsage u;
    u.total = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
    u.free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    u.used = static_cast<std::uint64_t>(st.f_blocks - st.f_bfree) * st.f_frsize;
    const double in_use = static_cast<double>(u.used + u.free);
    u.percent = in_use > 0 ? std::round(static_cast<double>(u.used) / in_use * 1000.0) / 10.0 : 0.0;
    return u;
}

std::optional<ManagementClasses> ManagementClasses::open() {
    std::error_code ec;
    if (!fs::is_directory(host_path("/sys/class"), ec)) return std::nullopt;
    return ManagementClasses();
}

std::string ManagementClasses::os_caption() const {
    const auto text = read_host_file("/etc/os-release");
    if (!text) return {};
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string value = trimmed(line.substr(12));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string ManagementClasses::processor_name() const {
    const auto text = read_host_file("/proc/cpuinfo");
    if (!text) return {};
    const auto blocks = cpuinfo_blocks(*text);
    return lists_a_processor(blocks) ? cpu_description(blocks.front()) : std::string();
}

std::optional<int> ManagementClasses::memory_type_code() const {
    // The memory device records need root; nothing else tells the type.
    return std::nullopt;
}

std::vector<DiskDrive> ManagementClasses::disk_drives() const {
    const fs::path block = host_path("/sys/block");
    std::vector<DiskDrive> drives;
    std::error_code ec;
    if (!fs::is_directory(block, ec)) return drives;
    std::multimap<std::string, std::string> mounts;  // device base name -> mount point
    try {
        for (const auto& v : mounted_volumes()) mounts.emplace(fs::path(v.device).filename().string(), v.mountpoint);
    } catch (...) {
    }
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(block, ec)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (const auto& dev : entries) {
        const std::string name = dev.filename().string();
        if (name.rfind("loop", 0) == 0 || name.rfind("ram", 0) == 0 || name.rfind("zram", 0) == 0) continue;
        const std::string sys = "/sys/block/" + name;
        const bool removable = read_host_text(sys + "/removable") == "1";
        const bool rotational = read_host_text(sys + "/queue/rotational") == "1";
        const std::string link = fs::read_symlink(dev, ec).string();
        const bool usb = link.find("/usb") != std::string::npos;
        DiskDrive d;
        d.model = read_host_text(sys + "/device/model");
        d.media_type = (removable || usb) ? "Removable Media"
                       : rotational       ? "Fixed hard disk media"
                                          : "Solid state disk";
        d.caption = d.model.empty() ? name : d.model;
        if (usb) d.caption += " USB Device";
        std::vector<std::string> parts{name};
        for (const auto& p : fs::directory_iterator(dev, ec))
            if (p.path().filename().string().rfind(name, 0) == 0) parts.push_back(p.path().filename().string());
        for (const auto& part : parts) {
            auto [lo, hi] = mounts.equal_range(part);
            for (auto it = lo; it != hi; ++it) d.logical_disks.push_back(it->second);
        }
        drives.push_back(std::move(d));
    }
    return drives;
}

BoardFacts ManagementClasses::base_board() const {
    return {read_dmi_field("board_vendor"), read_dmi_field("board_name"), read_dmi_field("board_serial")};
}

ComputerSystemFacts ManagementClasses::computer_system() const {
    return {read_dmi_field("sys_vendor"), read_dmi_field("product_name")};
}

std::vector<VideoController> ManagementClasses::video_controllers() const {
    const fs::path drm = host_path("/sys/class/drm");
    std::vector<VideoController> out;
    std::error_code ec;
    if (!fs::is_directory(drm, ec)) return out;
    std::vector<std::string> cards;
    for (const auto& e : fs::directory_iterator(drm, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("card", 0) == 0 && n.size() > 4 &&
            std::all_of(n.begin() + 4, n.end(), [](unsigned char c) { return std::isdigit(c); }))
            cards.push_back(n);
    }
    std::sort(cards.begin(), cards.end());
    for (const auto& card : cards) {
        const std::string dev = "/sys/class/drm/" + card + "/device";
        VideoController v;
        const std::string vendor = read_host_text(dev + "/vendor"), device = read_host_text(dev + "/device");
        const std::string label = read_host_text(dev + "/label");
        if (!label.empty()) v.name = label;
        else if (!vendor.empty()) {
            const std::string maker = vendor_name(vendor);
            v.name = (maker.empty() ? std::string("Display adapter") : maker + " display adapter") + " [" +
                     upper_hex4(vendor) + ":" + upper_hex4(device) + "]";
        }
        const std::string driver = fs::read_symlink(host_path(dev + "/driver"), ec).filename().string();
        if (!driver.empty()) {
            const std::string version = read_host_text("/sys/module/" + driver + "/version");
            v.driver_version = version.empty() ? driver : driver + " " + version;
            v.video_processor = driver;
        }
        if (auto vram = to_double(read_host_text(dev + "/mem_info_vram_total")))
            v.adapter_ram = static_cast<std::uint64_t>(*vram);
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace quorvane::platform
