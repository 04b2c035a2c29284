#pragma once
// Driver packages as the backend serves them, built for a test: a bare INF, a
// ZIP and a CAB holding an .inf/.sys/.cat set, and a setup program stand-in
// that records its arguments and installs the INF it carries through pnputil.
// Each comes with its update record (correct SHA-256) and a backend catalogue.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane::test {

using PackageFiles = std::vector<std::pair<std::string, std::string>>;  // member name, content

// An INF of one device model: DriverVer and a model line for `hardware_id`.
std::string driver_inf_text(const std::string& hardware_id, const std::string& version,
                            const std::string& date = "06/01/2024", const std::string& inf_stem = "pkg");
// The .inf, .sys and .cat of one package, named after `stem`.
PackageFiles driver_files(const std::string& stem, const std::string& hardware_id, const std::string& version);

void write_zip(const std::filesystem::path& path, const PackageFiles& files);
// Adds members whose names are taken as given, also "../x" and absolute ones.
void write_zip_raw(const std::filesystem::path& path, const PackageFiles& files);
// Adds a symbolic-link member `name` pointing at `target`.
void write_zip_with_link(const std::filesystem::path& path, const std::string& name, const std::string& target);
// A cabinet of `files` (names may hold folders), through the CAB tool.
void write_cab(const std::filesystem::path& path, const PackageFiles& files);
// A setup program stand-in: appends its arguments as one line to `record_file`,
// runs pnputil on `inf_text` when that is not empty, and exits with `exit_code`.
void write_setup_program(const std::filesystem::path& path, const std::filesystem::path& record_file,
                         const std::string& inf_text, int exit_code = 0);

// An update record for a package file, as the backend describes it.
nlohmann::json package_record(const std::filesystem::path& file, const std::string& device_id,
                              const std::string& device_name, const std::string& latest_version,
                              const std::string& category = "Other");

// A backend catalogue folder: catalogue.json and packages/. Each entry is a
// catalogue driver entry (driver_id, device_ids, device_name, category,
// latest_version, file_name, silent_install_cmd, inf_name) and its file.
void write_catalogue(const std::filesystem::path& folder,
                     const std::vector<std::pair<nlohmann::json, std::filesystem::path>>& entries);

}  // namespace quorvane::test
