/*
 * Loads a folder of driver packages into memory and matches them against the drivers a client
 * reports. Loading hashes each usable package file and prepares its update record, so answering an
 * update check needs only the in-memory list. Downloads resolve names through the map filled
 * during loading, so a requested name is never joined to a path. Missing files become warnings,
 * while an unreadable or malformed catalogue throws.
 */
#include "catalogue.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/digest.h"
#include "base/text.h"

namespace backend {
namespace {

// "1.2.3" gives three parts, "1..2" has an empty middle part, "1." gives just "1", and an empty
// string gives no parts at all.
std::vector<std::string> split_version(const std::string& v) {
    std::vector<std::string> parts;
    std::stringstream in(v);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
    return parts;
}

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A value of the wrong type counts as absent. json::value() would throw on it instead, which
// matters because updates_for reads client data through this.
std::string text_or(const nlohmann::json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Without a slash or a dot name, the joined path names an entry directly inside the intended
// folder.
bool is_plain_file_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

// Missing parts count as "0", so "1.2" equals "1.2.0". Numeric parts compare by value: "1.10"
// beats "1.9" because 10 is greater than 9.
int compare_versions(const std::string& a, const std::string& b) {
    const auto pa = split_version(a), pb = split_version(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const std::string x = i < pa.size() ? pa[i] : "0";
        const std::string y = i < pb.size() ? pb[i] : "0";
        if (all_digits(x) && all_digits(y)) {
            // Eighteen digits fit in an unsigned long long, so stoull cannot throw for overflow.
            const auto nx = std::stoull(x.substr(0, 18)), ny = std::stoull(y.substr(0, 18));
            if (nx != ny) return nx < ny ? -1 : 1;
        } else if (x != y) {
            // If either part is not purely digits, both compare as text: "rc1" against "2" gives
            // 1, since 'r' sorts after '2'.
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

Catalogue Catalogue::load(const std::filesystem::path& folder, std::vector<std::string>& warnings) {
    Catalogue catalogue;
    std::ifstream in(folder / "catalogue.json");
    if (!in) throw std::runtime_error("cannot read " + (folder / "catalogue.json").string());
    const auto doc = nlohmann::json::parse(in);
    for (const auto& entry : doc.value("drivers", nlohmann::json::array())) {
        const std::string file_name = entry.value("file_name", "");
        const auto path = folder / "packages" / file_name;
        // The name is tested first, so the disk is not touched for a name that could lead out of
        // "packages".
        if (!is_plain_file_name(file_name) || !std::filesystem::is_regular_file(path)) {
            warnings.push_back("package file missing, entry skipped: " + file_name);
            continue;
        }
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        DriverPackage package;
        for (const auto& id : entry.value("device_ids", nlohmann::json::array()))
            package.device_ids.push_back(quorvane::upper(id));
        package.latest_version = entry.value("latest_version", "");
        package.file = path;
        package.record = {{"driver_id", entry.value("driver_id", file_name)},
                          {"device_name", entry.value("device_name", "")},
                          {"category", entry.value("category", "")},
                          {"latest_version", package.latest_version},
                          {"release_date", entry.value("release_date", "")},
                          {"is_whql", entry.value("is_whql", false)},
                          {"download_url", "/drivers/download/" + file_name},
                          {"file_name", file_name},
                          {"sha256", quorvane::sha256_hex(bytes)},
                          {"silent_install_cmd", entry.value("silent_install_cmd", "")},
                          {"inf_name", entry.value("inf_name", "")}};
        // A file name listed twice shares one entry here, yet both packages stay in the list
        // below, each with its own device ids.
        catalogue.files_[file_name] = path;
        catalogue.packages_.push_back(std::move(package));
    }
    if (doc.contains("app_update")) catalogue.app_update_ = doc["app_update"];
    if (catalogue.app_update_.is_object() && catalogue.app_update_.contains("installer_file")) {
        const std::string name = catalogue.app_update_["installer_file"].get<std::string>();
        const auto path = folder / "installers" / name;
        if (!is_plain_file_name(name) || !std::filesystem::is_regular_file(path)) {
            // The release entry is kept in this case; the installer name, path and digest just
            // stay empty.
            warnings.push_back("installer file missing, release offered without it: " + name);
        } else {
            catalogue.installer_name_ = name;
            catalogue.installer_file_ = path;
            catalogue.installer_sha256_ = quorvane::calculate_sha256(path);
        }
    }
    return catalogue;
}

nlohmann::ordered_json Catalogue::updates_for(const nlohmann::json& drivers) const {
    auto updates = nlohmann::ordered_json::array();
    if (!drivers.is_array()) return updates;
    for (const auto& driver : drivers) {
        if (!driver.is_object()) continue;
        const std::string device_id = text_or(driver, "device_id", "");
        if (device_id.empty()) continue;
        const std::string installed = text_or(driver, "driver_version", "");
        // Package ids were upper-cased on loading, so doing the same here makes matching ignore
        // case. The reply still carries the id as the client wrote it.
        const std::string wanted = quorvane::upper(device_id);
        for (const auto& package : packages_) {
            // The first package listing the id settles the matter: both outcomes below end in
            // break, so catalogue order decides between packages sharing an id.
            if (std::find(package.device_ids.begin(), package.device_ids.end(), wanted) == package.device_ids.end())
                continue;
            // An installed version that is empty or starts with a non-numeric part, such as
            // "unknown", cannot be ranked, so the package is offered. An equal version compares as
            // 0 and offers nothing. The empty() test must come first, since front() needs at least
            // one part.
            if (!installed.empty() && all_digits(split_version(installed).front()) &&
                compare_versions(installed, package.latest_version) >= 0)
                break;
            nlohmann::ordered_json record = {{"device_id", device_id}};
            for (const auto& [key, value] : package.record.items()) record[key] = value;
            // Replaces the name copied from the package with the client's own, if it sent one as a
            // string.
            record["device_name"] = text_or(driver, "device_name", package.record["device_name"].get<std::string>());
            record["current_version"] = installed;
            updates.push_back(std::move(record));
            break;
        }
    }
    return updates;
}

std::optional<std::filesystem::path> Catalogue::package_file(const std::string& file_name) const {
    const auto it = files_.find(file_name);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace backend
