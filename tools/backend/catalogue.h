#pragma once
// Driver packages and the program update the backend offers, read from a folder
// holding "catalogue.json" and the package files it names.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

struct DriverPackage {
    std::vector<std::string> device_ids;  // upper-cased
    nlohmann::ordered_json record;        // fields of the update record the package gives
    std::string latest_version;
    std::filesystem::path file;
};

class Catalogue {
public:
    Catalogue() = default;
    // Throws std::runtime_error for an unreadable catalogue; a listed file that is missing is skipped.
    static Catalogue load(const std::filesystem::path& folder, std::vector<std::string>& warnings);

    // Update records for the drivers of a scan payload that have a newer package.
    nlohmann::ordered_json updates_for(const nlohmann::json& drivers) const;
    // The package file served under `file_name`, only for names the catalogue lists.
    std::optional<std::filesystem::path> package_file(const std::string& file_name) const;
    // The program release on offer: its catalogue entry, and (when the entry names an
    // "installer_file" under installers/) that file's name, path and SHA-256.
    const nlohmann::ordered_json& app_update() const { return app_update_; }
    const std::string& installer_name() const { return installer_name_; }
    const std::filesystem::path& installer_file() const { return installer_file_; }
    const std::string& installer_sha256() const { return installer_sha256_; }

private:
    std::vector<DriverPackage> packages_;
    std::map<std::string, std::filesystem::path> files_;
    nlohmann::ordered_json app_update_;
    std::string installer_name_;
    std::filesystem::path installer_file_;
    std::string installer_sha256_;
};

// -1, 0 or 1 comparing dotted versions part by part (numbers numerically, other parts as text).
int compare_versions(const std::string& a, const std::string& b);

}  // namespace backend
