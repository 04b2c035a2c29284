/*
 * Answers three pnputil commands from the simulated machine: exporting a driver package as files,
 * adding one from an INF, and rolling devices back. run_pnputil picks the command, logs it,
 * applies the knob's delay and hands over to one function per command. Export reads the machine
 * data and writes into the given folder; add and rollback change the data inside machine.update.
 * The add path parses the INF, settles a published name, then for a matching device stores the
 * outgoing package before overwriting the driver fields, so a later export or rollback still finds
 * the old driver.
 */
#include "pnputil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace quorvane::winsim {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::string BANNER = "Microsoft PnP Utility\r\n\r\n";
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_INVALID_PARAMETER = 87;
constexpr int ERROR_NO_MORE_ITEMS = 259;  // added, but no device took it
constexpr int ERROR_SUCCESS_REBOOT_REQUIRED = 3010;

// A missing key, a null or a value of another type gives an empty string, where get<std::string>()
// alone would throw on a wrong type. Callers treat empty as not known.
std::string text(const json& device, const char* key) {
    const auto it = device.find(key);
    return it != device.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "/Date" milliseconds <-> the INF's "mm/dd/yyyy" (UTC day).
std::string inf_date(const json& device) {
    const auto it = device.find("driver_date");
    if (it == device.end() || !it->is_number()) return "01/01/2000";
    // Whole seconds are enough for a day: 1700000000000 becomes 1700000000, which prints as
    // 11/14/2023.
    const std::time_t t = static_cast<std::time_t>(it->get<long long>() / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m/%d/%Y", &tm);
    return buf;
}

// Undoes inf_date down to the day: "11/14/2023" gives 1699920000000, midnight UTC, so the time of
// day is lost in a round trip. Text that does not start with three numbers parted by slashes gives
// 0.
long long date_millis(const std::string& mdy) {
    std::tm tm{};
    if (std::sscanf(mdy.c_str(), "%d/%d/%d", &tm.tm_mon, &tm.tm_mday, &tm.tm_year) != 3) return 0;
    // tm counts months from 0 and years from 1900. timegm then reads the fields as UTC, matching
    // gmtime_r above; mktime would shift the day by the local time zone.
    tm.tm_mon -= 1;
    tm.tm_year -= 1900;
    return static_cast<long long>(timegm(&tm)) * 1000;
}

// The file name the package had before Windows published it.
std::string original_inf_name(const json& device, const std::string& published) {
    // A recorded name wins. Otherwise one is derived, so oem12.inf gives oem12_pkg.inf, which no
    // longer passes is_published_name.
    std::string original = text(device, "original_inf");
    if (!original.empty()) return original;
    return fs::path(published).stem().string() + "_pkg.inf";
}

// The whole name must match, in any case and with at least one digit: OEM7.INF passes, oem.inf and
// oem7.inf.bak do not. add_driver relies on this when it reads the number from the fourth
// character on.
bool is_published_name(const std::string& name) {
    static const std::regex pattern(R"(^oem\d+\.inf$)", std::regex::icase);
    return std::regex_match(name, pattern);
}

// A package an update replaced, kept in the driver store as Windows keeps it;
// nothing when `published` names no such package.
const json* replaced_package(const json& data, const std::string& published) {
    const auto store = data.find("driver_store");
    if (store == data.end() || !store->is_array()) return nullptr;
    // An entry without hardware ids is passed over, because an export could write no model line
    // for it. The pointer returned refers into `data` and is valid only while that stays
    // unchanged.
    for (const auto& entry : *store) {
        const auto ids = entry.find("hardware_ids");
        if (lower(text(entry, "published_name")) == lower(published) && ids != entry.end() && ids->is_array() &&
            !ids->empty())
            return &entry;
    }
    return nullptr;
}

// Writes an INF that parse_inf can read back, described by the devices that run the package now
// or, failing these, by its entry in the driver store. Class, provider, date and version come from
// the first of them.
Answer export_driver(const SimMachine& machine, const std::string& published, const fs::path& folder) {
    std::vector<const json*> devices;
    for (const auto& device : machine.devices()) {
        if (lower(text(device, "inf_name")) == lower(published)) devices.push_back(&device);
    }
    // The store is asked only when no device runs the package, so a non-null `kept` also means
    // that `devices` holds just that one entry.
    const json* kept = devices.empty() ? replaced_package(machine.data(), published) : nullptr;
    if (kept) devices.push_back(kept);
    // A device may run a driver whose name is not of the oemN.inf form; that name is refused as
    // well. The empty check has to come before front() below.
    if (!is_published_name(published) || devices.empty())
        return {ERROR_FILE_NOT_FOUND, BANNER,
                "Failed to export driver package: The system cannot find the file specified.\r\n"};

    const json& first = *devices.front();
    const std::string inf = kept ? text(*kept, "original_inf") : original_inf_name(first, published);
    // The three files share one stem: oem5_pkg.inf comes with oem5_pkg.cat and oem5_pkg.sys.
    const std::string stem = fs::path(inf).stem().string();
    std::ostringstream body;
    // parse_inf depends on this layout: DriverVer as date, comma, version under [Version], and
    // model lines in a section whose name starts with "models".
    body << "; " << inf << "\r\n[Version]\r\nSignature=\"$WINDOWS NT$\"\r\nClass=" << text(first, "class")
         << "\r\nProvider=%Provider%\r\nDriverVer=" << inf_date(first) << "," << text(first, "driver_version")
         << "\r\nCatalogFile=" << stem << ".cat\r\n\r\n[Manufacturer]\r\n%Provider%=Models,NTamd64\r\n\r\n"
         << "[Models.NTamd64]\r\n";
    // Two devices with the same id give one model line. The number goes up only when a line is
    // written, so the names run %Device0%, %Device1% without gaps.
    std::set<std::string> listed;
    int n = 0;
    for (const json* device : devices) {
        const auto ids = device->find("hardware_ids");
        if (ids == device->end() || !ids->is_array() || ids->empty()) continue;
        // A device lists its own first id; a kept package every id it served.
        for (const auto& each : *ids) {
            if (!each.is_string()) continue;
            const std::string id = each.get<std::string>();
            if (listed.insert(id).second) body << "%Device" << n++ << "%=Install, " << id << "\r\n";
            if (!kept) break;
        }
    }
    body << "\r\n[Strings]\r\nProvider=\"" << text(first, "provider") << "\"\r\n";

    std::error_code ec;
    // An existing folder is no error, and the error_code overload does not throw, so a folder that
    // cannot be made ends in the failure answer below.
    fs::create_directories(folder, ec);
    // Each stream is a temporary, closed at the end of its own statement, so the check below sees
    // finished files.
    std::ofstream(folder / inf, std::ios::binary) << body.str();
    std::ofstream(folder / (stem + ".cat"), std::ios::binary) << "catalog of " << inf;
    std::ofstream(folder / (stem + ".sys"), std::ios::binary) << "driver binary " << text(first, "driver_version");
    if (!fs::exists(folder / inf))
        return {ERROR_FILE_NOT_FOUND, BANNER,
                "Failed to export driver package: cannot write " + folder.string() + "\r\n"};
    return {0,
            BANNER + "Exporting driver package:   " + published + " (" + inf +
                ")\r\nDriver package exported successfully.\r\n",
            {}};
}

// Filled by parse_inf and meaningful only when that returned true. `date` stays as the INF text;
// date_millis converts it at installation.
struct InfPackage {
    std::string version;
    std::string date;
    std::vector<std::string> ids;
    bool reboot = false;  // an install section of its models says Reboot or Restart
};

// The early return is needed for text of blanks only: substr would throw if its start were npos.
std::string trim_blanks(const std::string& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Reads DriverVer, the device ids of the model lines ("%Desc%=Section, id[, id...]")
// and whether one of those install sections holds a Reboot or Restart directive.
bool parse_inf(const fs::path& path, InfPackage& package) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line, section;
    // Both sets are gathered first and compared at the end, since an install section may stand
    // before or after the model lines that name it.
    std::set<std::string> install_sections, restarting_sections;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // For "[Version]" the bracket is at 8, so 7 characters give "version". Without a
            // closing bracket the rest of the line is taken.
            section = lower(line.substr(1, line.find(']') - 1));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            const std::string directive = lower(trim_blanks(line));
            if (directive == "reboot" || directive == "restart") restarting_sections.insert(section);
            continue;
        }
        // INF lines may align their "=" with blanks on either side.
        std::string key = lower(line.substr(0, eq));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = line.substr(eq + 1);
        value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
        if (section == "version" && key == "driverver") {
            const auto comma = value.find(',');
            package.date = value.substr(0, comma);
            package.version = comma == std::string::npos ? "" : value.substr(comma + 1);
        } else if (section.rfind("models", 0) == 0) {
            // In "%Device0%=Install, ID1, ID2" the first field names the install section and the
            // others are device ids. The section is lowered because the names in
            // restarting_sections are lower case too.
            std::stringstream parts(value);
            std::string part;
            std::getline(parts, part, ',');
            install_sections.insert(lower(trim_blanks(part)));
            while (std::getline(parts, part, ',')) {
                // A field of spaces only, as after a trailing comma, adds no id.
                const auto start = part.find_first_not_of(' ');
                if (start != std::string::npos) package.ids.push_back(part.substr(start));
            }
        }
    }
    for (const auto& name : install_sections) package.reboot = package.reboot || restarting_sections.count(name) > 0;
    // A version and at least one id are required; a missing date is not an error.
    return !package.version.empty() && !package.ids.empty();
}

// One id in common is enough, from either list. Case is ignored, but the ids must be equal as a
// whole; a shared beginning does not count.
bool device_matches(const json& device, const std::vector<std::string>& ids) {
    for (const char* key : {"hardware_ids", "compatible_ids"}) {
        const auto list = device.find(key);
        if (list == device.end() || !list->is_array()) continue;
        for (const auto& id : *list) {
            if (!id.is_string()) continue;
            for (const auto& wanted : ids) {
                if (upper(id.get<std::string>()) == upper(wanted)) return true;
            }
        }
    }
    return false;
}

// Every source of the device reports the installed package afterwards.
void install_on(json& device, const std::string& version, long long date, const std::string& published) {
    // What a rollback returns to.
    device["previous_driver"] = {{"driver_version", device.value("driver_version", json(nullptr))},
                                 {"driver_date", device.value("driver_date", json(nullptr))},
                                 {"inf_name", device.value("inf_name", json(nullptr))}};
    // The old values must be saved before this point. Only one earlier driver is kept, so the next
    // installation replaces what a rollback returns to.
    device["driver_version"] = version;
    device["driver_date"] = date;
    device["inf_name"] = published;
    // The PowerShell queries prefer these overrides to the device's own fields, so leaving the old
    // values here would hide the update from them.
    if (auto reg = device.find("registry"); reg != device.end() && reg->is_object()) {
        (*reg)["driver_version"] = version;
        (*reg)["inf_path"] = published;
    }
    if (auto props = device.find("properties"); props != device.end() && props->is_object()) {
        // Only keys already present are changed; for an absent one the query falls back to the
        // device's own field, set above.
        if (props->contains("DEVPKEY_Device_DriverVersion")) (*props)["DEVPKEY_Device_DriverVersion"] = version;
        if (props->contains("DEVPKEY_Device_DriverInfPath")) (*props)["DEVPKEY_Device_DriverInfPath"] = published;
    }
}

// The package a device leaves stays in the driver store, still exportable and
// re-added under its published name, as on Windows.
void keep_replaced_package(json& store, const json& device, const std::string& incoming) {
    const std::string old = text(device, "inf_name");
    // A driver without an oemN.inf name is not stored, and a device that gets the package it
    // already runs leaves nothing behind.
    if (!is_published_name(old) || lower(old) == lower(incoming)) return;
    const auto ids = device.find("hardware_ids");
    const std::string id = ids != device.end() && ids->is_array() && !ids->empty() && (*ids)[0].is_string()
                               ? (*ids)[0].get<std::string>()
                               : std::string();
    for (auto& entry : store) {
        if (lower(text(entry, "published_name")) != lower(old)) continue;
        // A package added here earlier knows only its name and version so far.
        for (const char* key : {"driver_date", "class", "provider"})
            if (!entry.contains(key)) entry[key] = device.value(key, json(nullptr));
        // The index creates the field as null when the entry lacks it. Each device that leaves
        // then adds its first id once, so one entry collects the ids of several devices for
        // export_driver.
        auto& served = entry["hardware_ids"];
        if (!served.is_array()) served = json::array();
        if (!id.empty() && std::find(served.begin(), served.end(), id) == served.end()) served.push_back(id);
        return;
    }
    // original_inf is lowered because add_driver compares it with a lowered file name. A device on
    // oem5.inf without a recorded name is stored as oem5_pkg.inf; exporting that and adding it
    // back finds this entry and gives oem5.inf again.
    store.push_back({{"published_name", old},
                     {"original_inf", lower(original_inf_name(device, old))},
                     {"driver_version", device.value("driver_version", json(nullptr))},
                     {"driver_date", device.value("driver_date", json(nullptr))},
                     {"class", text(device, "class")},
                     {"provider", text(device, "provider")},
                     {"hardware_ids", id.empty() ? json::array() : json::array({id})}});
}

// The file and its INF are checked before the "fail" knob, so a simulated failure shows only for a
// package that could have been added.
Answer add_driver(const SimMachine& machine, const fs::path& inf, const Knob& knob) {
    std::error_code ec;
    if (!fs::is_regular_file(inf, ec))
        return {ERROR_FILE_NOT_FOUND, BANNER + "Adding driver package:  " + inf.filename().string() + "\r\n",
                "Failed to add driver package: The system cannot find the file specified.\r\n"};
    InfPackage package;
    if (!parse_inf(inf, package))
        return {ERROR_INVALID_PARAMETER, BANNER + "Adding driver package:  " + inf.filename().string() + "\r\n",
                "Failed to add driver package: The INF is invalid.\r\n"};
    if (knob.mode == "fail")
        return {knob.exit_code, BANNER, knob.message.empty() ? "Failed to add driver package.\r\n" : knob.message};

    // The same package (original name and version) keeps its published name.
    const std::string original = lower(inf.filename().string());
    std::string published;
    int installed = 0;
    machine.update([&](json& data) {
        json& store = data["driver_store"];
        if (!store.is_array()) store = json::array();
        // The new number must be free among stored packages and among devices, which may run one
        // the store does not list. With oem3.inf stored and oem12.inf on a device, the next is
        // oem13.inf; with neither, oem1.inf.
        int highest = 0;
        auto note_name = [&](const std::string& name) {
            if (is_published_name(name)) highest = std::max(highest, std::atoi(name.c_str() + 3));
        };
        for (const auto& entry : store) {
            note_name(text(entry, "published_name"));
            if (text(entry, "original_inf") == original && text(entry, "driver_version") == package.version)
                published = text(entry, "published_name");
        }
        for (const auto& device : data["devices"]) note_name(text(device, "inf_name"));
        if (published.empty()) {
            published = "oem" + std::to_string(highest + 1) + ".inf";
            // Class, provider, date and ids are still absent; keep_replaced_package adds them once
            // a device leaves this package.
            store.push_back(
                {{"published_name", published}, {"original_inf", original}, {"driver_version", package.version}});
        }
        for (auto& device : data["devices"]) {
            // "staged": the package goes into the store but no device takes it.
            if (knob.mode == "staged" || !device_matches(device, package.ids)) continue;
            // Has to run before install_on, which overwrites the fields the stored entry is made
            // from. It may append to the store, which is not the array this loop walks.
            keep_replaced_package(store, device, published);
            install_on(device, package.version, date_millis(package.date), published);
            ++installed;
        }
    });

    std::string out = BANNER + "Adding driver package:  " + inf.filename().string() +
                      "\r\nDriver package added successfully.\r\nPublished Name:         " + published + "\r\n";
    // Covers both "staged" and an INF that matches no device; the package is in the store all the
    // same.
    if (installed == 0) return {ERROR_NO_MORE_ITEMS, out + "Driver package is up-to-date on device.\r\n", {}};
    out += "Driver package installed on matching devices.\r\n";
    // Reached only after an installation, so a package with a Reboot directive that no device
    // takes answers 259, not 3010.
    if (knob.mode == "reboot" || package.reboot)
        return {ERROR_SUCCESS_REBOOT_REQUIRED, out + "System reboot is needed.\r\n", {}};
    return {0, out + "\r\nTotal driver packages:  1\r\nAdded driver packages:  1\r\n", {}};
}

// Puts the devices that run `published` back on the driver they had before it.
Answer rollback_driver(const SimMachine& machine, const std::string& published) {
    int rolled = 0;
    machine.update([&](json& data) {
        for (auto& device : data["devices"]) {
            if (lower(text(device, "inf_name")) != lower(published) || !device.contains("previous_driver")) continue;
            // A copy, not a reference, because the next line erases the original. Erasing it also
            // limits a device to one step back per installation.
            const json previous = device["previous_driver"];
            device.erase("previous_driver");
            for (const char* key : {"driver_version", "driver_date", "inf_name"}) device[key] = previous[key];
            ++rolled;
        }
    });
    // Also the answer when devices run the package but none has a saved driver.
    if (rolled == 0)
        return {ERROR_FILE_NOT_FOUND, BANNER,
                "Failed to roll back driver package: no device has an earlier driver than " + published + ".\r\n"};
    return {0,
            BANNER + "Rolling back driver package: " + published + "\r\nDriver package rolled back successfully.\r\n",
            {}};
}

}  // namespace

Answer run_pnputil(const SimMachine& machine, const std::vector<std::string>& args) {
    const std::string verb = args.empty() ? std::string() : lower(args[0]);
    const std::string command = verb == "/export-driver"     ? "export_driver"
                                : verb == "/add-driver"      ? "add_driver"
                                : verb == "/rollback-driver" ? "rollback_driver"
                                                             : "";
    // Logged before anything can be refused, so an unknown command line is recorded too, with an
    // empty command name.
    machine.log_invocation("pnputil", args, command);
    const Knob knob = command.empty() ? Knob{} : machine.knob("pnputil", command);
    if (knob.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(knob.delay_ms));

    // A known verb with the wrong number of arguments matches none of these branches and ends in
    // the SimError below, after any delay.
    if (command == "export_driver" && args.size() == 3) {
        if (knob.mode == "fail")
            return {knob.exit_code, BANNER,
                    knob.message.empty() ? "Failed to export driver package.\r\n" : knob.message};
        return export_driver(machine, args[1], args[2]);
    }
    // The knob is passed on because add_driver also handles "staged" and "reboot", which depend on
    // the devices found.
    if (command == "add_driver" && args.size() == 3 && lower(args[2]) == "/install")
        return add_driver(machine, args[1], knob);
    if (command == "rollback_driver" && args.size() == 2) {
        if (knob.mode == "fail")
            return {knob.exit_code, BANNER,
                    knob.message.empty() ? "Failed to roll back driver package.\r\n" : knob.message};
        return rollback_driver(machine, args[1]);
    }
    std::string line = "pnputil";
    for (const auto& arg : args) line += " " + arg;
    throw SimError{2, "command line not simulated: " + line.substr(0, 300)};
}

}  // namespace quorvane::winsim
