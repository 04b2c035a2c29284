#pragma once
// The driver inventory, read through PowerShell: signed drivers from CIM, the
// true version and INF of every device from the registry, class and name from
// the PnP device list, hardware ids from the PnP entities, and per-device
// property reads for whatever the bulk queries left incomplete.

#include <functional>
#include <unordered_map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/driver.h"
#include "engine/tool_runner.h"

namespace quorvane {

// A query that failed or answered something that is not its JSON.
class DriverScanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DriverScanner {
public:
    struct ClassRecord {
        OptText pnp_class;
        OptText better_name;
        OptText true_version;
        OptText true_inf;
    };
    using ClassMap = std::unordered_map<std::string, ClassRecord>;                    // upper-cased instance id
    using HardwareIdMap = std::unordered_map<std::string, std::vector<std::string>>;  // upper-cased device id
    using JsonList = std::vector<nlohmann::json>;

    static inline const std::string _UTF8_PREFIX = "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; ";
    static constexpr int BULK_TIMEOUT = 240;
    static constexpr int BATCH_TIMEOUT = 120;
    static constexpr size_t BATCH_SIZE = 100;

    static const std::string SIGNED_DRIVERS_SCRIPT;
    static const std::string REGISTRY_WALK_SCRIPT;
    static const std::string PNP_DEVICES_SCRIPT;
    static const std::string PNP_ENTITIES_SCRIPT;

    DriverScanner();
    // A query that times out or cannot start throws the command runner's error.
    explicit DriverScanner(ToolRunner runner);

    // The installed drivers in signed-driver order. Throws DriverScanError or
    // the runner's time-out error; nothing is caught here.
    std::vector<Driver> scan() const;

    static std::vector<std::string> _ps(const std::string& script);
    static std::vector<std::vector<std::string>> _chunks(const std::vector<std::string>& items, size_t n);
    // 'a','b' with every PowerShell quote character inside doubled.
    static std::string _ps_literal(const std::vector<std::string>& ids);
    static std::string pnp_info_script(const std::vector<std::string>& ids);
    static std::string hardware_ids_script(const std::vector<std::string>& ids);

    JsonList _get_signed_driver_data() const;
    ClassMap _get_pnp_class_map() const;
    ClassMap _get_bulk_pnp_info(std::vector<std::string>& incomplete) const;
    ClassMap _get_pnp_info_for_devices(const std::vector<std::string>& ids) const;
    HardwareIdMap _get_full_hardware_ids() const;
    HardwareIdMap _get_bulk_hardware_ids(std::vector<std::string>& incomplete) const;
    HardwareIdMap _get_hardware_ids_for_devices(const std::vector<std::string>& ids) const;

    static std::vector<Driver> _parse_drivers(const JsonList& signed_drivers, const ClassMap& class_map,
                                              const HardwareIdMap& hardware_ids);
    static OptText _format_driver_date(const nlohmann::json& raw);
    // Reads one query's standard output: nothing, one object or a list of objects.
    static JsonList parse_query_output(const std::string& query, const ToolResult& output);

private:
    JsonList query(const std::string& name, const std::string& script, int timeout) const;

    ToolRunner runner_;
};

}  // namespace quorvane
