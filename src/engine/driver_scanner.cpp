#include "engine/driver_scanner.h"
#include "base/text.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <utility>

namespace quorvane {
namespace {

using nlohmann::json;

bool nonempty(const OptText& text) { return text && !text->empty(); }

// A member as text: strings as they are, numbers and booleans in their JSON
// form, anything else (null, missing, lists, objects) as no value.
OptText text_of(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null() || it->is_array() || it->is_object()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// A single text becomes a list of one; null, missing or empty gives an empty list.
std::vector<std::string> text_list(const json& object, const char* key) {
    std::vector<std::string> out;
    const auto it = object.find(key);
    if (it == object.end()) return out;
    if (it->is_string()) {
        if (!it->get_ref<const std::string&>().empty()) out.push_back(it->get<std::string>());
    } else if (it->is_array()) {
        for (const auto& item : *it) {
            if (item.is_string()) out.push_back(item.get<std::string>());
        }
    }
    return out;
}

DriverScanner::ClassRecord class_record(const json& object, OptText true_version, OptText true_inf) {
    DriverScanner::ClassRecord record;
    record.pnp_class = text_of(object, "Class");
    record.better_name = text_of(object, "FriendlyName");
    if (!nonempty(record.better_name)) record.better_name = text_of(object, "Caption");
    record.true_version = std::move(true_version);
    record.true_inf = std::move(true_inf);
    return record;
}

std::string fallback_script(const std::vector<std::string>& ids, const std::string& body) {
    return "$ids = @(" + DriverScanner::_ps_literal(ids) +
           ")\n"
           "Get-PnpDevice | Where-Object { $ids -contains $_.InstanceId } | ForEach-Object {\n" +
           body + "} | ConvertTo-Json ";
}

// The PowerShell single-quote characters: the apostrophe and U+2018..U+201B.
size_t single_quote_length(const std::string& text, size_t pos) {
    if (text[pos] == '\'') return 1;
    if (pos + 2 < text.size() && static_cast<unsigned char>(text[pos]) == 0xE2 &&
        static_cast<unsigned char>(text[pos + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[pos + 2]);
        if (third >= 0x98 && third <= 0x9B) return 3;
    }
    return 0;
}

// Windows PowerShell 5.1 may open its UTF-8 output with a byte-order mark.
std::string_view without_bom(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// The ids a command line can carry; one that holds a NUL byte cannot be
// queried, so only that device goes without its per-device values.
std::vector<std::string> queryable(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (const auto& id : ids) {
        if (id.find('\0') == std::string::npos) out.push_back(id);
        else
            spdlog::warn("Device id {} cannot be queried (it holds a NUL byte); its properties are left out.",
                         id.substr(0, id.find('\0')) + "\\0...");
    }
    return out;
}

}  // namespace

const std::string DriverScanner::SIGNED_DRIVERS_SCRIPT =
    "Get-CimInstance Win32_PnPSignedDriver | Select-Object DeviceName, DeviceID, DriverVersion, "
    "DriverProviderName, DriverDate, Manufacturer, InfName, HardwareID | ConvertTo-Json -Depth 4 -Compress";

const std::string DriverScanner::REGISTRY_WALK_SCRIPT = R"ps($ErrorActionPreference = 'SilentlyContinue'
$lm = [Microsoft.Win32.Registry]::LocalMachine
$enum = $lm.OpenSubKey('SYSTEM\CurrentControlSet\Enum')
$classes = $lm.OpenSubKey('SYSTEM\CurrentControlSet\Control\Class')
$out = New-Object System.Collections.Generic.List[object]
function Walk-Enum($key, $prefix) {
  foreach ($name in $key.GetSubKeyNames()) {
    $sub = $key.OpenSubKey($name)
    if ($null -eq $sub) { continue }
    if ($prefix) { $path = $prefix + '\' + $name } else { $path = $name }
    $drv = $sub.GetValue('Driver')
    if ($drv) {
      $ck = $classes.OpenSubKey($drv)
      if ($null -ne $ck) {
        $out.Add([pscustomobject]@{ InstanceId = $path; TrueVersion = $ck.GetValue('DriverVersion'); TrueInf = $ck.GetValue('InfPath') })
        $ck.Close()
      }
    } else {
      Walk-Enum $sub $path
    }
    $sub.Close()
  }
}
if ($enum -and $classes) { Walk-Enum $enum '' }
if ($enum) { $enum.Close() }
if ($classes) { $classes.Close() }
$out | ConvertTo-Json -Depth 3 -Compress)ps";

const std::string DriverScanner::PNP_DEVICES_SCRIPT =
    "Get-PnpDevice | Select-Object InstanceId, Class, FriendlyName, Caption | ConvertTo-Json -Depth 3 -Compress";

const std::string DriverScanner::PNP_ENTITIES_SCRIPT =
    "Get-CimInstance Win32_PnPEntity | Select-Object DeviceID, HardwareID, CompatibleID | "
    "ConvertTo-Json -Depth 4 -Compress";

DriverScanner::DriverScanner() : runner_(run_tool_hidden) {}

DriverScanner::DriverScanner(ToolRunner runner) : runner_(std::move(runner)) {}

std::vector<std::string> DriverScanner::_ps(const std::string& script) {
    return {"powershell", "-NoProfile", "-NonInteractive", "-Command", _UTF8_PREFIX + script};
}

std::vector<std::vector<std::string>> DriverScanner::_chunks(const std::vector<std::string>& items, size_t n) {
    std::vector<std::vector<std::string>> out;
    for (size_t i = 0; i < items.size(); i += n)
        out.emplace_back(items.begin() + static_cast<long>(i),
                         items.begin() + static_cast<long>(std::min(items.size(), i + n)));
    return out;
}

std::string DriverScanner::_ps_literal(const std::vector<std::string>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += '\'';
        const std::string& id = ids[i];
        for (size_t pos = 0; pos < id.size();) {
            const size_t q = single_quote_length(id, pos);
            if (q == 0) {
                out += id[pos++];
                continue;
            }
            // PowerShell closes a single-quoted string on any of its quote
            // characters; doubling one keeps it literal.
            out.append(id, pos, q);
            out.append(id, pos, q);
            pos += q;
        }
        out += '\'';
    }
    return out;
}

std::string DriverScanner::pnp_info_script(const std::vector<std::string>& ids) {
    return fallback_script(ids,
                           "  $v = Get-PnpDeviceProperty -InstanceId $_.InstanceId -KeyName "
                           "'DEVPKEY_Device_DriverVersion' -ErrorAction SilentlyContinue\n"
                           "  $i = Get-PnpDeviceProperty -InstanceId $_.InstanceId -KeyName "
                           "'DEVPKEY_Device_DriverInfPath' -ErrorAction SilentlyContinue\n"
                           "  [pscustomobject]@{ InstanceId = $_.InstanceId; Class = $_.Class; FriendlyName = "
                           "$_.FriendlyName; Caption = $_.Caption; TrueVersion = $v.Data; TrueInf = $i.Data }\n") +
           "-Depth 3 -Compress";
}

std::string DriverScanner::hardware_ids_script(const std::vector<std::string>& ids) {
    return fallback_script(ids,
                           "  $h = Get-PnpDeviceProperty -InstanceId $_.InstanceId -KeyName "
                           "'DEVPKEY_Device_HardwareIds' -ErrorAction SilentlyContinue\n"
                           "  $c = Get-PnpDeviceProperty -InstanceId $_.InstanceId -KeyName "
                           "'DEVPKEY_Device_CompatibleIds' -ErrorAction SilentlyContinue\n"
                           "  [pscustomobject]@{ InstanceId = $_.InstanceId; HardwareIds = $h.Data; "
                           "CompatibleIds = $c.Data }\n") +
           "-Depth 4 -Compress";
}

DriverScanner::JsonList DriverScanner::parse_query_output(const std::string& name, const ToolResult& tool) {
    tool.rethrow_failure();
    const CommandResult& output = tool.result;
    // Cut output would be read as a smaller inventory than the machine has.
    if (output.truncated) throw DriverScanError("The output of the " + name + " query went past the capture limit");
    const std::string_view text = without_bom(output.out);
    const bool blank = text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    if (blank) {
        // A PowerShell that failed without output has not told us "no devices".
        if (output.returncode != 0)
            throw DriverScanError(name + " query failed with exit code " + std::to_string(output.returncode) + ": " +
                                  output.err.substr(0, 500));
        return {};
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw DriverScanError(name + " query returned output that is not JSON (" + e.what() +
                              "): " + output.out.substr(0, 200));
    }
    if (doc.is_object()) return {std::move(doc)};
    if (!doc.is_array()) throw DriverScanError(name + " query returned JSON that is neither an object nor a list");
    JsonList list;
    list.reserve(doc.size());
    for (auto& item : doc) {
        if (item.is_object()) list.push_back(std::move(item));
    }
    return list;
}

DriverScanner::JsonList DriverScanner::query(const std::string& name, const std::string& script, int timeout) const {
    return parse_query_output(name, runner_(_ps(script), timeout, {}));
}

DriverScanner::JsonList DriverScanner::_get_signed_driver_data() const {
    return query("Signed-driver", SIGNED_DRIVERS_SCRIPT, BULK_TIMEOUT);
}

DriverScanner::ClassMap DriverScanner::_get_bulk_pnp_info(std::vector<std::string>& incomplete) const {
    std::unordered_map<std::string, std::pair<OptText, OptText>> versions;
    for (const auto& object : query("Registry walk", REGISTRY_WALK_SCRIPT, BULK_TIMEOUT)) {
        const OptText id = text_of(object, "InstanceId");
        if (!id) continue;
        versions[upper(*id)] = {text_of(object, "TrueVersion"), text_of(object, "TrueInf")};
    }
    ClassMap map;
    for (const auto& object : query("PnP device", PNP_DEVICES_SCRIPT, BULK_TIMEOUT)) {
        const OptText id = text_of(object, "InstanceId");
        if (!nonempty(id)) continue;
        const auto key = upper(*id);
        const auto v = versions.find(key);
        ClassRecord record = v != versions.end() ? class_record(object, v->second.first, v->second.second)
                                                 : class_record(object, std::nullopt, std::nullopt);
        if (!nonempty(record.true_version) || !nonempty(record.true_inf)) incomplete.push_back(*id);
        map[key] = std::move(record);
    }
    return map;
}

DriverScanner::ClassMap DriverScanner::_get_pnp_info_for_devices(const std::vector<std::string>& ids) const {
    ClassMap map;
    for (const auto& batch : _chunks(queryable(ids), BATCH_SIZE)) {
        for (const auto& object : query("PnP property", pnp_info_script(batch), BATCH_TIMEOUT)) {
            const OptText id = text_of(object, "InstanceId");
            if (!nonempty(id)) continue;
            map[upper(*id)] = class_record(object, text_of(object, "TrueVersion"), text_of(object, "TrueInf"));
        }
    }
    return map;
}

DriverScanner::ClassMap DriverScanner::_get_pnp_class_map() const {
    std::vector<std::string> incomplete;
    ClassMap map = _get_bulk_pnp_info(incomplete);
    if (!incomplete.empty()) {
        // Fallback records replace the bulk ones whole, even where they are empty.
        for (auto& [key, record] : _get_pnp_info_for_devices(incomplete)) map[key] = std::move(record);
    }
    return map;
}

DriverScanner::HardwareIdMap DriverScanner::_get_bulk_hardware_ids(std::vector<std::string>& incomplete) const {
    HardwareIdMap map;
    for (const auto& object : query("PnP entity", PNP_ENTITIES_SCRIPT, BULK_TIMEOUT)) {
        const OptText id = text_of(object, "DeviceID");
        if (!nonempty(id)) continue;
        std::vector<std::string> ids = text_list(object, "HardwareID");
        for (auto& compatible : text_list(object, "CompatibleID")) ids.push_back(std::move(compatible));
        if (ids.empty()) incomplete.push_back(*id);
        else
            map[upper(*id)] = std::move(ids);
    }
    return map;
}

DriverScanner::HardwareIdMap DriverScanner::_get_hardware_ids_for_devices(const std::vector<std::string>& ids) const {
    HardwareIdMap map;
    for (const auto& batch : _chunks(queryable(ids), BATCH_SIZE)) {
        for (const auto& object : query("PnP hardware-id", hardware_ids_script(batch), BATCH_TIMEOUT)) {
            const OptText id = text_of(object, "InstanceId");
            if (!nonempty(id)) continue;
            std::vector<std::string> list = text_list(object, "HardwareIds");
            for (auto& compatible : text_list(object, "CompatibleIds")) list.push_back(std::move(compatible));
            map[upper(*id)] = std::move(list);
        }
    }
    return map;
}

DriverScanner::HardwareIdMap DriverScanner::_get_full_hardware_ids() const {
    std::vector<std::string> incomplete;
    HardwareIdMap map = _get_bulk_hardware_ids(incomplete);
    if (!incomplete.empty()) {
        for (auto& [key, list] : _get_hardware_ids_for_devices(incomplete)) map[key] = std::move(list);
    }
    return map;
}

std::vector<Driver> DriverScanner::_parse_drivers(const JsonList& signed_drivers, const ClassMap& class_map,
                                                  const HardwareIdMap& hardware_ids) {
    static const ClassRecord none;
    std::vector<Driver> drivers;
    drivers.reserve(signed_drivers.size());
    for (const auto& object : signed_drivers) {
        const OptText device_name = text_of(object, "DeviceName");
        const OptText device_id = text_of(object, "DeviceID");
        if (!nonempty(device_name) || !nonempty(device_id)) continue;
        const std::string key = upper(*device_id);
        const auto found = class_map.find(key);
        const ClassRecord& record = found != class_map.end() ? found->second : none;

        Driver d;
        const auto hw = hardware_ids.find(key);
        d.hardware_ids = hw != hardware_ids.end() && !hw->second.empty() ? hw->second : text_list(object, "HardwareID");
        d.name = nonempty(record.better_name) ? *record.better_name : *device_name;
        if (nonempty(record.true_version)) d.driver_version = record.true_version;
        else if (!object.contains("DriverVersion"))
            d.driver_version = "Unknown";
        else
            d.driver_version = text_of(object, "DriverVersion");
        d.inf_name = nonempty(record.true_inf) ? record.true_inf : text_of(object, "InfName");
        d.driver_date = _format_driver_date(object.contains("DriverDate") ? object["DriverDate"] : json());
        d.provider = object.contains("DriverProviderName") ? text_of(object, "DriverProviderName") : OptText("Unknown");
        d.manufacturer = text_of(object, "Manufacturer");
        d.pnp_class = record.pnp_class;
        d.device_id = *device_id;
        drivers.push_back(std::move(d));
    }
    return drivers;
}

OptText DriverScanner::_format_driver_date(const json& raw) {
    // A date object carries its instant in `value`; its display text holds
    // digits (day, year) that are no count of milliseconds.
    if (raw.is_object()) return raw.contains("value") ? _format_driver_date(raw["value"]) : std::nullopt;
    if (raw.is_null()) return std::nullopt;
    const std::string text = raw.is_string() ? raw.get<std::string>() : raw.dump();
    if (text.empty()) return std::nullopt;
    const size_t start = text.find_first_of("0123456789");
    if (start == std::string::npos) return text;
    size_t end = text.find_first_not_of("0123456789", start);
    if (end == std::string::npos) end = text.size();
    std::string_view digits(text.data() + start, end - start);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // The last millisecond of the year 9999; longer runs are no date we can show.
    constexpr long long max_ms = 253402300799999LL;
    if (digits.size() > 15) return std::nullopt;
    long long ms = 0;
    for (char c : digits) ms = ms * 10 + (c - '0');
    if (ms == 0 || ms > max_ms) return std::nullopt;
    using namespace std::chrono;
    const year_month_day day{floor<days>(sys_time<milliseconds>(milliseconds(ms)))};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
    return std::string(buf);
}

std::vector<Driver> DriverScanner::scan() const {
    const JsonList signed_drivers = _get_signed_driver_data();
    const ClassMap class_map = _get_pnp_class_map();
    const HardwareIdMap hardware_ids = _get_full_hardware_ids();
    return _parse_drivers(signed_drivers, class_map, hardware_ids);
}

}  // namespace quorvane
