#include "platform/hardware_facts.h"

#include <cmath>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/windows_folders.h"
#include "platform/win32/wmi.h"

#include <windows.h>

namespace quorvane::platform {
namespace {

// The rows of a class; a query that fails is an error for the reader's caller.
std::vector<wmi::Row> rows_of(const std::string& wql, const std::vector<std::string>& properties) {
    auto answer = wmi::query("ROOT\\CIMV2", wql, properties);
    if (!answer.ok) throw std::runtime_error("WMI query failed: " + answer.error);
    return std::move(answer.rows);
}

std::string trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

std::optional<std::string> optional_text(const wmi::Row& row, const std::string& name) {
    const auto it = row.find(name);
    if (it == row.end() || !it->second.text) return std::nullopt;
    return trim(*it->second.text);
}

// A text inside a WQL string literal.
std::string quoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return "'" + out + "'";
}

}  // namespace

CpuFacts cpu_facts() {
    CpuFacts facts;
    facts.logical_cores = static_cast<int>(::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    DWORD size = 0;
    ::GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &size);
    std::vector<char> buffer(size);
    if (size &&
        ::GetLogicalProcessorInformationEx(
            RelationProcessorCore, reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data()), &size)) {
        int cores = 0;
        for (DWORD at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + at);
            ++cores;
            at += entry->Size;
        }
        facts.physical_cores = cores;
    }
    const auto answer =
        wmi::query("ROOT\\CIMV2", "SELECT Name, CurrentClockSpeed FROM Win32_Processor", {"Name", "CurrentClockSpeed"});
    if (answer.ok && !answer.rows.empty()) {
        facts.description = trim(wmi::text(answer.rows.front(), "Name"));
        if (const auto mhz = wmi::number(answer.rows.front(), "CurrentClockSpeed"); mhz && *mhz > 0)
            facts.current_mhz = static_cast<double>(*mhz);
    }
    return facts;
}

MemoryFacts memory_facts() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) throw std::runtime_error(win32_error_text(::GetLastError()));
    return {status.ullTotalPhys, status.ullAvailPhys};
}

// The fixed drives, each its own volume.
std::vector<Volume> mounted_volumes() {
    std::vector<Volume> volumes;
    for (const auto& root : drive_roots()) {
        wchar_t fs_name[MAX_PATH + 1] = {};
        const std::wstring wide = to_wide(root);
        ::GetVolumeInformationW(wide.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fs_name, MAX_PATH + 1);
        volumes.push_back({root, root, from_wide(fs_name), "rw,fixed"});
    }
    return volumes;
}

VolumeUsage volume_usage(const Volume& volume) {
    ULARGE_INTEGER available{}, total{}, free{};
    if (!::GetDiskFreeSpaceExW(to_wide(volume.mountpoint).c_str(), &available, &total, &free)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) throw VolumeAccessDenied(win32_error_text(error));
        throw std::runtime_error(win32_error_text(error));
    }
    VolumeUsage usage;
    usage.total = total.QuadPart;
    usage.free = available.QuadPart;
    usage.used = total.QuadPart - free.QuadPart;
    const double both = static_cast<double>(usage.used + usage.free);
    usage.percent = both > 0 ? std::round(static_cast<double>(usage.used) * 1000.0 / both) / 10.0 : 0.0;
    return usage;
}

std::optional<ManagementClasses> ManagementClasses::open() {
    if (!wmi::query("ROOT\\CIMV2", "SELECT Caption FROM Win32_OperatingSystem", {"Caption"}).ok) return std::nullopt;
    return ManagementClasses();
}

std::string ManagementClasses::os_caption() const {
    const auto rows = rows_of("SELECT Caption FROM Win32_OperatingSystem", {"Caption"});
    return rows.empty() ? std::string() : trim(wmi::text(rows.front(), "Caption"));
}

std::string ManagementClasses::processor_name() const {
    const auto rows = rows_of("SELECT Name FROM Win32_Processor", {"Name"});
    return rows.empty() ? std::string() : trim(wmi::text(rows.front(), "Name"));
}

// The SMBIOS code of the first module that tells one.
std::optional<int> ManagementClasses::memory_type_code() const {
    for (const auto& row : rows_of("SELECT SMBIOSMemoryType FROM Win32_PhysicalMemory", {"SMBIOSMemoryType"})) {
        if (const auto code = wmi::number(row, "SMBIOSMemoryType"); code && *code > 0) return static_cast<int>(*code);
    }
    return std::nullopt;
}

std::vector<DiskDrive> ManagementClasses::disk_drives() const {
    std::vector<DiskDrive> drives;
    for (const auto& row : rows_of("SELECT DeviceID, MediaType, Model, Caption FROM Win32_DiskDrive",
                                   {"DeviceID", "MediaType", "Model", "Caption"})) {
        DiskDrive drive{
            trim(wmi::text(row, "MediaType")), trim(wmi::text(row, "Model")), trim(wmi::text(row, "Caption")), {}};
        // Its partitions, and the lettered disks on them; a service that cannot tell leaves the list empty.
        const auto partitions =
            wmi::query("ROOT\\CIMV2",
                       "ASSOCIATORS OF {Win32_DiskDrive.DeviceID=" + quoted(wmi::text(row, "DeviceID")) +
                           "} WHERE AssocClass = Win32_DiskDriveToDiskPartition",
                       {"DeviceID"});
        for (const auto& partition : partitions.rows) {
            const auto disks =
                wmi::query("ROOT\\CIMV2",
                           "ASSOCIATORS OF {Win32_DiskPartition.DeviceID=" + quoted(wmi::text(partition, "DeviceID")) +
                               "} WHERE AssocClass = Win32_LogicalDiskToPartition",
                           {"DeviceID"});
            for (const auto& disk : disks.rows) drive.logical_disks.push_back(wmi::text(disk, "DeviceID") + "\\");
        }
        drives.push_back(std::move(drive));
    }
    return drives;
}

BoardFacts ManagementClasses::base_board() const {
    const auto rows = rows_of("SELECT Manufacturer, Product, SerialNumber FROM Win32_BaseBoard",
                              {"Manufacturer", "Product", "SerialNumber"});
    if (rows.empty()) return {};
    const auto& row = rows.front();
    return {trim(wmi::text(row, "Manufacturer")), trim(wmi::text(row, "Product")),
            trim(wmi::text(row, "SerialNumber"))};
}

ComputerSystemFacts ManagementClasses::computer_system() const {
    const auto rows = rows_of("SELECT Manufacturer, Model FROM Win32_ComputerSystem", {"Manufacturer", "Model"});
    if (rows.empty()) return {};
    return {trim(wmi::text(rows.front(), "Manufacturer")), trim(wmi::text(rows.front(), "Model"))};
}

std::vector<VideoController> ManagementClasses::video_controllers() const {
    std::vector<VideoController> out;
    for (const auto& row :
         rows_of("SELECT Name, DriverVersion, VideoProcessor, AdapterRAM, VideoArchitecture FROM Win32_VideoController",
                 {"Name", "DriverVersion", "VideoProcessor", "AdapterRAM", "VideoArchitecture"})) {
        VideoController controller;
        controller.name = optional_text(row, "Name");
        controller.driver_version = optional_text(row, "DriverVersion");
        controller.video_processor = optional_text(row, "VideoProcessor");
        if (const auto ram = wmi::number(row, "AdapterRAM"); ram && *ram >= 0)
            controller.adapter_ram = static_cast<std::uint64_t>(*ram);
        if (const auto arch = wmi::number(row, "VideoArchitecture"))
            controller.video_architecture = static_cast<int>(*arch);
        out.push_back(std::move(controller));
    }
    return out;
}

}  // namespace quorvane::platform
