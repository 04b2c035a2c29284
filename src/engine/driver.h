#pragma once
// The record of one installed device driver and the tables that classify it.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

using OptText = std::optional<std::string>;

struct Driver {
    std::string name;
    std::string device_id;
    std::vector<std::string> hardware_ids;  // hardware ids, then compatible ids
    OptText driver_version;
    OptText driver_date;  // "%d-%m-%Y", UTC day
    OptText provider;
    OptText manufacturer;
    OptText pnp_class;
    OptText inf_name;
    OptText prefix;
    OptText category;
    OptText icon;
    bool has_update = false;
    OptText available_version;

    bool operator==(const Driver&) const = default;
};

// PnP class (exact spelling) -> display category; anything else is "Other".
inline const std::map<std::string, std::string> CATEGORY_MAP = {
    {"Display", "Graphics"},
    {"Net", "Network"},
    {"MEDIA", "Audio inputs and outputs"},
    {"AudioEndpoint", "Audio inputs and outputs"},
    {"DiskDrive", "Storage"},
    {"HDC", "Storage"},
    {"SCSIAdapter", "Storage"},
    {"Volume", "Storage"},
    {"VolumeSnapshot", "Storage"},
    {"USB", "USB"},
    {"Bluetooth", "Bluetooth"},
    {"HIDClass", "Human Interface Devices"},
    {"Keyboard", "Keyboard"},
    {"Mouse", "Mouse"},
    {"Firmware", "Firmware"},
    {"Ports", "Ports"},
    {"Monitor", "Display Devices"},
    {"PrintQueue", "Printers"},
    {"Processor", "CPU"},
    {"Computer", "System Devices"},
    {"System", "System Devices"},
};

// Display category -> icon-font glyph. "Other" has no row on purpose.
inline const std::map<std::string, std::string> ICON_MAP = {
    {"Graphics", "mdi6.expansion-card-variant"},
    {"Network", "mdi6.lan-connect"},
    {"Audio inputs and outputs", "mdi6.volume-high"},
    {"Storage", "mdi6.harddisk"},
    {"USB", "mdi6.usb"},
    {"Bluetooth", "mdi6.bluetooth"},
    {"Human Interface Devices", "mdi6.human"},
    {"Keyboard", "mdi6.keyboard"},
    {"Mouse", "mdi6.mouse"},
    {"Firmware", "mdi6.memory"},
    {"Ports", "mdi6.connection"},
    {"Display Devices", "mdi6.monitor"},
    {"Printers", "mdi6.printer"},
    {"CPU", "mdi6.cpu-64-bit"},
    {"System Devices", "mdi6.desktop-tower"},
};

inline const std::string OTHER_CATEGORY = "Other";
inline const std::string DEFAULT_CATEGORY_ICON = "mdi6.desktop-classic";

}  // namespace quorvane
