#pragma once
// Hardware facts for the system report: processor, memory, volumes, and the
// stand-in for the management classes (board, drives, graphics, OS caption).
// Every source lies under host_root(), so tests can inject a machine.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::platform {

struct CpuFacts {
    std::optional<int> physical_cores;  // nothing when the platform cannot tell
    int logical_cores = 0;
    std::optional<double> current_mhz;  // nothing when no clock is reported
    std::string description;            // the processor's model text
};
// Throws std::runtime_error when /proc/cpuinfo cannot be read at all.
CpuFacts cpu_facts();

struct MemoryFacts {
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};
// Throws std::runtime_error when /proc/meminfo cannot be read.
MemoryFacts memory_facts();

struct Volume {
    std::string device;
    std::string mountpoint;
    std::string fstype;
    std::string options;
};
// The mounted physical volumes (/proc/mounts entries backed by a /dev device),
// in the order listed. Throws std::runtime_error when the list cannot be read.
std::vector<Volume> mounted_volumes();

struct VolumeUsage {
    std::uint64_t total = 0, used = 0, free = 0;
    double percent = 0;  // used / (used + free), one decimal
};
// Usage of a mounted volume. Throws VolumeAccessDenied when it may not be
// read, std::runtime_error on any other failure.
class VolumeAccessDenied : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
VolumeUsage volume_usage(const Volume& volume);

// --- the management-class stand-in --------------------------------------

struct DiskDrive {
    std::string media_type, model, caption;
    std::vector<std::string> logical_disks;  // mount points of its partitions
};
struct VideoController {
    std::optional<std::string> name, driver_version, video_processor;
    std::optional<std::uint64_t> adapter_ram;
    std::optional<int> video_architecture;
};
struct BoardFacts {
    std::string manufacturer, product, serial_number;
};
struct ComputerSystemFacts {
    std::string manufacturer, model;
};

// Open when the host exposes its device tree (/sys/class); the readers then
// answer from it. Throws std::runtime_error when a class cannot be listed.
class ManagementClasses {
public:
    static std::optional<ManagementClasses> open();
    std::string os_caption() const;               // PRETTY_NAME of /etc/os-release
    std::string processor_name() const;           // first processor's model name
    std::optional<int> memory_type_code() const;  // SMBIOS code; nothing without a source
    std::vector<DiskDrive> disk_drives() const;
    BoardFacts base_board() const;
    ComputerSystemFacts computer_system() const;
    std::vector<VideoController> video_controllers() const;

private:
    ManagementClasses() = default;
};

}  // namespace quorvane::platform
