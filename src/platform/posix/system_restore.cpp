#include "platform/system_restore.h"

#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/posix/sim_machine_file.h"

namespace quorvane::platform {
namespace {

using nlohmann::json;

// What Checkpoint-Computer and the System Restore service call the types.
const std::map<std::string, std::int64_t>& type_codes() {
    static const std::map<std::string, std::int64_t> codes{{"APPLICATION_INSTALL", 0}, {"APPLICATION_UNINSTALL", 1},
                                                           {"CHECKPOINT", 7},          {"DEVICE_DRIVER_INSTALL", 10},
                                                           {"MODIFY_SETTINGS", 12},    {"CANCELLED_OPERATION", 13},
                                                           {"BACKUP_RECOVERY", 14},    {"MANUAL", 16},
                                                           {"WINDOWS_UPDATE", 17}};
    return codes;
}

// Seconds since 1970 as a CIM date-time in UTC.
std::string cim_date_time(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (!::gmtime_r(&t, &utc)) throw std::runtime_error("creation time out of range");
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc);
    return std::string(text) + ".000000-000";
}

WmiRestorePoint instance_of(const json& record) {
    if (!record.is_object()) throw std::runtime_error("a restore point record is no object");
    WmiRestorePoint point;
    const json& time = record.value("creation_time", json());
    // A text is kept as the service would give it, so a machine can hold a bad one.
    if (time.is_number_integer()) point.CreationTime = cim_date_time(time.get<long long>());
    else if (time.is_string())
        point.CreationTime = time.get<std::string>();
    else
        throw std::runtime_error("a restore point has no creation time");
    point.Description = record.value("description", std::string());
    const json& type = record.value("type", json());
    if (type.is_number_integer()) point.RestorePointType = type.get<std::int64_t>();
    else if (type.is_string() && type_codes().count(type.get<std::string>()))
        point.RestorePointType = type_codes().at(type.get<std::string>());
    else
        throw std::runtime_error("a restore point has an unknown type");
    const json& sequence = record.value("sequence_number", json());
    if (!sequence.is_number_integer()) throw std::runtime_error("a restore point has no sequence number");
    point.SequenceNumber = sequence.get<std::int64_t>();
    return point;
}

const json& knob(const json& machine, const char* name) {
    static const json none = json::object();
    const auto knobs = machine.find("knobs");
    if (knobs == machine.end() || !knobs->is_object()) return none;
    const auto it = knobs->find(name);
    return it != knobs->end() && it->is_object() ? *it : none;
}

}  // namespace

WmiRestorePointQuery query_system_restore_points() {
    WmiRestorePointQuery query;
    const auto file = sim_state_file("machine.json");
    if (!file) {
        query.error = "0x8004100E: Invalid namespace (no simulated machine)";
        return query;
    }
    std::string error;
    const auto machine = read_sim_state(*file, &error);
    if (!machine) {
        query.error = "0x80041001: Generic failure (" + error + ")";
        return query;
    }
    const json& fail = knob(*machine, "wmi_restore_points");
    if (fail.value("mode", "") == "fail") {
        query.error = fail.value("message", std::string("0x80041010: Invalid class"));
        return query;
    }
    try {
        const auto restore = machine->find("system_restore");
        if (restore != machine->end() && restore->is_object()) {
            const auto points = restore->find("points");
            if (points != restore->end() && points->is_array())
                for (const auto& record : *points) query.instances.push_back(instance_of(record));
        }
    } catch (const std::exception& e) {
        query.instances.clear();
        query.error = std::string("0x80041001: Generic failure (") + e.what() + ")";
        return query;
    }
    query.ok = true;
    return query;
}

RestorePointRemoval remove_restore_point(std::uint32_t sequence_number) {
    constexpr std::uint32_t ERROR_SERVICE_DISABLED = 1058;
    constexpr std::uint32_t ERROR_NOT_FOUND = 1168;
    RestorePointRemoval removal;
    const auto file = sim_state_file("machine.json");
    if (!file) {
        removal.code = ERROR_SERVICE_DISABLED;
        return removal;
    }
    std::string error;
    const bool written = change_sim_state(
        *file,
        [&](json& machine) {
            const json& fail = knob(machine, "remove_restore_point");
            const std::string mode = fail.value("mode", "");
            if (mode == "no_library") {
                removal.library_found = false;
                return false;
            }
            if (mode == "fail") {
                removal.code = static_cast<std::uint32_t>(fail.value("exit_code", 1150));
                return false;
            }
            json& restore = machine["system_restore"];
            if (!restore.is_object()) restore = json::object();
            json& points = restore["points"];
            if (!points.is_array()) points = json::array();
            for (auto it = points.begin(); it != points.end(); ++it) {
                const json& seq = it->value("sequence_number", json());
                if (seq.is_number_integer() && seq.get<long long>() == static_cast<long long>(sequence_number)) {
                    points.erase(it);
                    removal.code = 0;
                    return true;
                }
            }
            removal.code = ERROR_NOT_FOUND;
            return false;
        },
        &error);
    if (!written) removal.code = ERROR_SERVICE_DISABLED;
    return removal;
}

}  // namespace quorvane::platform
