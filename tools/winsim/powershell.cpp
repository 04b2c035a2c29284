/*
 * Recognises a fixed set of PowerShell inventory scripts by their text and answers each with JSON
 * made from the simulated machine. run_powershell checks the argument form, strips the UTF-8
 * prefix, names the query through recognise, logs it and applies the knob, then builds the rows
 * and hands them to convert_to_json. The device queries walk the same device list but apply their
 * own filters and overrides, so two sources can disagree about a device or leave it out. A script
 * that is not recognised ends in SimError.
 */
#include "powershell.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "ps_literal.h"

namespace quorvane::winsim {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

// These texts are compared as a whole, so spaces and the order of properties count. A change to
// the query on the sending side has to be repeated here, and in the fields the matching function
// writes.
const std::string SIGNED_DRIVERS =
    "Get-CimInstance Win32_PnPSignedDriver | Select-Object DeviceName, DeviceID, DriverVersion, "
    "DriverProviderName, DriverDate, Manufacturer, InfName, HardwareID | ConvertTo-Json -Depth 4 -Compress";
const std::string PNP_DEVICES =
    "Get-PnpDevice | Select-Object InstanceId, Class, FriendlyName, Caption | ConvertTo-Json -Depth 3 -Compress";
const std::string COMPUTER_SYSTEM =
    "Get-CimInstance Win32_ComputerSystem | Select-Object Manufacturer, Model | ConvertTo-Json";
const std::string PNP_ENTITIES =
    "Get-CimInstance Win32_PnPEntity | Select-Object DeviceID, HardwareID, CompatibleID | "
    "ConvertTo-Json -Depth 4 -Compress";

// The per-device fallbacks start with the id array, then list the matching devices.
std::string recognise_fallback(const std::string& script, std::vector<std::string>* ids) {
    const std::string head = "$ids = ";
    if (!script.starts_with(head)) return {};
    // parse_ps_array reports how many characters it read, so the rest of the script starts right
    // behind the array. An array without ids is treated as not recognised.
    size_t consumed = 0;
    auto parsed = parse_ps_array(std::string_view(script).substr(head.size()), consumed);
    if (!parsed || parsed->empty()) return {};
    const std::string rest = script.substr(head.size() + consumed);
    // These parts are common to both fallbacks; the property names checked next tell them apart.
    if (!contains_all(rest, {"Get-PnpDevice", "$ids -contains $_.InstanceId", "Get-PnpDeviceProperty",
                             "-ErrorAction SilentlyContinue", "ConvertTo-Json"}))
        return {};
    std::string name;
    if (contains_all(rest, {"'DEVPKEY_Device_DriverVersion'", "'DEVPKEY_Device_DriverInfPath'", "TrueVersion",
                            "TrueInf", "ConvertTo-Json -Depth 3 -Compress"}))
        name = "pnp_info_fallback";
    else if (contains_all(rest, {"'DEVPKEY_Device_HardwareIds'", "'DEVPKEY_Device_CompatibleIds'", "HardwareIds",
                                 "CompatibleIds", "ConvertTo-Json -Depth 4 -Compress"}))
        name = "hardware_id_fallback";
    // `ids` is written only on success, so a script that is not recognised leaves the caller's
    // list as it was. A null pointer means the caller wants just the name.
    if (!name.empty() && ids) *ids = std::move(*parsed);
    return name;
}

// A key that is present with null returns null, not the fallback, so a machine file can state that
// a source gives no value.
json field_or(const json& device, const char* key, const json& fallback) {
    const auto it = device.find(key);
    return it != device.end() ? *it : fallback;
}

json text_or_null(const json& device, const char* key) { return field_or(device, key, nullptr); }

// A list property as CIM gives it: null when the list is empty.
json list_or_null(const json& device, const char* key) {
    const json value = field_or(device, key, json::array());
    if (value.is_array() && value.empty()) return nullptr;
    return value;
}

// 1700000000000 becomes "/Date(1700000000000)/"; null or text passes unchanged. convert_to_json
// later adds the backslashes, which depends on this exact form.
json cim_date(const json& value) {
    if (value.is_number_integer()) return "/Date(" + std::to_string(value.get<long long>()) + ")/";
    return value;
}

// An override object of the device (e.g. "registry"), or null when the device
// is absent from that source (the override is false).
bool source_listed(const json& device, const char* key, json& override_out) {
    // With "registry" absent or true the device is listed with its own values, and with false it
    // is left out. An object such as {"driver_version": "1.0"} keeps it listed and replaces just
    // that value. Other types count as listed without overrides.
    const auto it = device.find(key);
    if (it == device.end()) {
        override_out = json::object();
        return true;
    }
    if (it->is_boolean()) {
        override_out = json::object();
        return it->get<bool>();
    }
    override_out = it->is_object() ? *it : json::object();
    return true;
}

// Overrides one device property at a time; a key present with null wins over the fallback here
// too.
json property(const json& device, const char* key, const json& fallback) {
    const auto props = device.find("properties");
    if (props != device.end() && props->is_object() && props->contains(key)) return (*props)[key];
    return fallback;
}

std::vector<ordered> signed_drivers(const SimMachine& m) {
    std::vector<ordered> out;
    for (const auto& d : m.devices()) {
        // A device counts as signed unless the machine file says otherwise.
        if (!d.value("signed", true)) continue;
        const auto hw = d.value("hardware_ids", json::array());
        // This source gives a single hardware id, not the list: the first one, or null for none.
        // "signed_hardware_id" can replace it below.
        json first_hw = hw.is_array() && !hw.empty() ? hw[0] : json(nullptr);
        ordered o;
        o["DeviceName"] = text_or_null(d, "device_name");
        o["DeviceID"] = d.value("device_id", "");
        o["DriverVersion"] = text_or_null(d, "driver_version");
        o["DriverProviderName"] = text_or_null(d, "provider");
        o["DriverDate"] = cim_date(text_or_null(d, "driver_date"));
        o["Manufacturer"] = text_or_null(d, "manufacturer");
        o["InfName"] = text_or_null(d, "inf_name");
        o["HardwareID"] = field_or(d, "signed_hardware_id", first_hw);
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<ordered> registry_walk(const SimMachine& m) {
    std::vector<std::pair<std::string, ordered>> rows;
    for (const auto& d : m.devices()) {
        json reg;
        if (!source_listed(d, "registry", reg)) continue;
        // The override may give the registry another spelling or id than the device's own.
        const std::string id = reg.value("instance_id", d.value("device_id", ""));
        ordered o;
        o["InstanceId"] = id;
        o["TrueVersion"] = field_or(reg, "driver_version", text_or_null(d, "driver_version"));
        o["TrueInf"] = field_or(reg, "inf_path", text_or_null(d, "inf_name"));
        // The upper-case id serves only as the sort key; the row keeps the spelling it came with.
        rows.emplace_back(upper(id), std::move(o));
    }
    // The registry lists subkeys in name order, without regard to case.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ordered> out;
    for (auto& row : rows) out.push_back(std::move(row.second));
    return out;
}

// Shared by the full device list and the pnp_info_fallback, so both give the same names for a
// device. Either name falls back to device_name when its own key is absent.
ordered pnp_device_object(const json& d) {
    ordered o;
    o["InstanceId"] = d.value("device_id", "");
    o["Class"] = text_or_null(d, "class");
    o["FriendlyName"] = field_or(d, "friendly_name", text_or_null(d, "device_name"));
    o["Caption"] = field_or(d, "caption", text_or_null(d, "device_name"));
    return o;
}

std::vector<ordered> pnp_devices(const SimMachine& m) {
    std::vector<ordered> out;
    for (const auto& d : m.devices()) {
        if (!d.value("pnp_device", true)) continue;
        out.push_back(pnp_device_object(d));
    }
    return out;
}

std::vector<ordered> pnp_entities(const SimMachine& m) {
    std::vector<ordered> out;
    for (const auto& d : m.devices()) {
        json entity;
        if (!source_listed(d, "entity", entity)) continue;
        ordered o;
        o["DeviceID"] = d.value("device_id", "");
        // An override is passed on as it stands, so an empty list there stays [], while the
        // device's own empty list becomes null.
        o["HardwareID"] = field_or(entity, "hardware_ids", list_or_null(d, "hardware_ids"));
        o["CompatibleID"] = field_or(entity, "compatible_ids", list_or_null(d, "compatible_ids"));
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<ordered> fallback(const SimMachine& m, const std::string& name, const std::vector<std::string>& ids) {
    // Ids are compared in upper case, as PowerShell's -contains ignores case. Rows follow the
    // order of the machine file, not of the ids; an id given twice yields no second row, and an
    // unknown one yields none.
    std::set<std::string> wanted;
    for (const auto& id : ids) wanted.insert(upper(id));
    std::vector<ordered> out;
    for (const auto& d : m.devices()) {
        // The same flag hides a device from pnp_devices, so asking for its id does not bring it
        // back.
        if (!d.value("pnp_device", true)) continue;
        if (!wanted.count(upper(d.value("device_id", "")))) continue;
        if (name == "pnp_info_fallback") {
            ordered o = pnp_device_object(d);
            o["TrueVersion"] = property(d, "DEVPKEY_Device_DriverVersion", text_or_null(d, "driver_version"));
            o["TrueInf"] = property(d, "DEVPKEY_Device_DriverInfPath", text_or_null(d, "inf_name"));
            out.push_back(std::move(o));
        } else {
            // The only other name that reaches this function is hardware_id_fallback.
            ordered o;
            o["InstanceId"] = d.value("device_id", "");
            o["HardwareIds"] = property(d, "DEVPKEY_Device_HardwareIds", list_or_null(d, "hardware_ids"));
            o["CompatibleIds"] = property(d, "DEVPKEY_Device_CompatibleIds", list_or_null(d, "compatible_ids"));
            out.push_back(std::move(o));
        }
    }
    return out;
}

// The maker and model of the PC, from "computer_system" of the machine file.
ordered computer_system(const SimMachine& m) {
    // Without the section both values are null, but the object is still written.
    const json system = m.data().value("computer_system", json::object());
    return ordered{{"Manufacturer", field_or(system, "Manufacturer", nullptr)},
                   {"Model", field_or(system, "Model", nullptr)}};
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so the loop ends even if `to` contains `from`.
    // `from` must not be empty, as an empty text is found at every position.
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

// ConvertTo-Json -Compress: nothing for no objects, a bare object for one, else an array.
std::string convert_to_json(const std::vector<ordered>& objects) {
    if (objects.empty()) return {};
    const ordered doc = objects.size() == 1 ? objects.front() : ordered(objects);
    // The replace handler turns invalid UTF-8 into the replacement character; the default one
    // would throw.
    std::string text = doc.dump(-1, ' ', false, ordered::error_handler_t::replace);
    // Windows writes its dates as "\/Date(ms)\/".
    text = replace_all(std::move(text), "\"/Date(", "\"\\/Date(");
    // The quote is part of the pattern, so the slash is escaped only at the end of a string value:
    // "/Date(0)/" ends up as "\/Date(0)\/".
    text = replace_all(std::move(text), ")/\"", ")\\/\"");
    return text + "\r\n";
}

// Names the query that a script (without its prefix) is, e.g. "signed_drivers";
// empty when the simulator does not know it. A fallback's ids go to `ids`.
std::string recognise(const std::string& script, std::vector<std::string>* ids) {
    if (script == SIGNED_DRIVERS) return "signed_drivers";
    if (script == PNP_DEVICES) return "pnp_devices";
    if (script == PNP_ENTITIES) return "pnp_entities";
    if (script == COMPUTER_SYSTEM) return "computer_system";
    // This script is known by its parts, not its whole text: wording between them may change, but
    // losing one of them makes it unknown.
    if (contains_all(script, {"$ErrorActionPreference = 'SilentlyContinue'", "[Microsoft.Win32.Registry]::LocalMachine",
                              "OpenSubKey('SYSTEM\\CurrentControlSet\\Enum')",
                              "OpenSubKey('SYSTEM\\CurrentControlSet\\Control\\Class')", "function Walk-Enum",
                              "GetValue('Driver')", "GetValue('DriverVersion')", "GetValue('InfPath')",
                              "ConvertTo-Json -Depth 3 -Compress"}))
        return "registry_walk";
    return recognise_fallback(script, ids);
}

}  // namespace

// The script must arrive as one argument; one split at its blanks gives more than four and is
// refused.
bool is_command_form(const std::vector<std::string>& args) {
    return args.size() == 4 && args[0] == "-NoProfile" && args[1] == "-NonInteractive" && args[2] == "-Command";
}

// Plain substring search: the order of the parts does not matter, and an empty list gives true.
bool contains_all(const std::string& text, std::initializer_list<const char*> parts) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const char* part) { return text.find(part) != std::string::npos; });
}

Answer run_powershell(const SimMachine& machine, const std::vector<std::string>& args) {
    const bool known_form = is_command_form(args);
    const std::string raw = known_form ? args[3] : std::string();
    // The prefix is optional, so the same script is recognised with or without it.
    const std::string script = raw.starts_with(UTF8_PREFIX) ? raw.substr(UTF8_PREFIX.size()) : raw;
    std::vector<std::string> ids;
    const std::string name = known_form ? recognise(script, &ids) : std::string();
    // Logged before the checks below throw, so refused calls leave a record as well, with an empty
    // name.
    machine.log_invocation("powershell", args, name);
    if (!known_form) throw SimError{2, "powershell: command line not simulated"};
    if (name.empty()) throw SimError{2, "powershell: script not simulated: " + script.substr(0, 300)};

    // Knobs go by query name, so one query can fail while its fallback still answers.
    const Knob knob = machine.knob("powershell", name);
    if (knob.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(knob.delay_ms));
    if (knob.mode == "fail")
        return {knob.exit_code, {}, knob.message.empty() ? name + ": simulated failure\r\n" : knob.message};
    // Error text with exit code 0: the caller can notice it only by failing to parse the output.
    if (knob.mode == "garbage")
        return {0,
                "Get-CimInstance : Access denied\r\nAt line:1 char:1\r\n+ CategoryInfo : "
                "PermissionDenied: (root\\cimv2:Win32_PnPSignedDriver) [Get-CimInstance], CimException\r\n",
                {}};
    // Looks the same as a query that found no objects.
    if (knob.mode == "empty") return {0, {}, {}};

    std::vector<ordered> objects;
    if (name == "signed_drivers") objects = signed_drivers(machine);
    else if (name == "registry_walk")
        objects = registry_walk(machine);
    else if (name == "pnp_devices")
        objects = pnp_devices(machine);
    else if (name == "pnp_entities")
        objects = pnp_entities(machine);
    else if (name == "computer_system")
        objects = {computer_system(machine)};
    else
        objects = fallback(machine, name, ids);
    std::string out = convert_to_json(objects);
    // Cuts the JSON in the middle and still exits with 0: of 101 characters the first 50 remain.
    // Output that was empty stays empty.
    if (knob.mode == "truncated") out = out.substr(0, out.size() / 2);
    return {0, std::move(out), {}};
}

}  // namespace quorvane::winsim
