/*
 * Backs up the chosen drivers in one pass: it filters them by INF name, groups them by package,
 * exports the groups into a temporary folder and zips that folder into the backup root. Progress
 * runs from 0 to 50 for the export, to 90 for the archive and then to 100. Problems that end the
 * run set the outcome's error and return early with `ok` false. A failed package export is only
 * collected, so one archive can be written and still be reported as incomplete.
 */
#include "engine/backup_service.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/local_time.h"
#include "base/text.h"
#include "engine/backup_archive.h"
#include "engine/driver_export.h"
#include "platform/private_temp_folder.h"

namespace quorvane {
namespace fs = std::filesystem;

// "oem12.inf" and "OEM3.INF" match; "oem.inf" and "myoem1.inf" do not, since the whole name has to
// fit.
bool matches_oem_inf_pattern(const std::string& inf_name) {
    static const std::regex pattern(R"(^oem\d+\.inf$)", std::regex::icase | std::regex::ECMAScript);
    return std::regex_match(inf_name, pattern);
}

std::string backup_group_name(const std::string& name) {
    std::string out = name;
    for (auto& c : out) {
        // Without the cast, bytes of non-ASCII UTF-8 text could be negative where char is signed,
        // pass the `< 0x20` test and be replaced.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    // "." and ".." name no folder of their own, so the restore could never find the package.
    if (out == "." || out == "..") out.assign(out.size(), '_');
    return out;
}

// Fills in the clock and the number draw when they are empty. `run_tool` gets no default here, so
// the caller has to supply it.
DriverBackupService::DriverBackupService(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return std::chrono::system_clock::now(); };
    if (!options_.draw_number) {
        options_.draw_number = [] {
            static thread_local std::mt19937 gen{std::random_device{}()};
            return std::uniform_int_distribution<int>(100, 999)(gen);
        };
    }
}

BackupOutcome DriverBackupService::run(const std::vector<BackupDriver>& drivers, const fs::path& backup_root,
                                       const BackupCallbacks& cb) {
    BackupOutcome outcome;
    auto progress = [&](int value) {
        if (cb.progress) cb.progress(value);
    };
    auto status = [&](const std::string& text) {
        if (cb.status) cb.status(text);
    };

    if (backup_root.empty()) {
        outcome.error = "No backup folder is set.";
        return outcome;
    }
    std::error_code ec;
    fs::create_directories(backup_root, ec);
    if (ec || !fs::is_directory(backup_root)) {
        outcome.error = "Cannot create the backup folder " + backup_root.string() + ": " +
                        (ec ? ec.message() : "not a folder");
        return outcome;
    }

    // A private folder of this run: another backup in the same minute keeps its own.
    const std::string stamp = get_currrent_date("%d.%m.%Y_%H%M", options_.now());
    // Has to live until the archive is written, because libzip reads the exported files only when
    // it closes the zip.
    auto temp_root =
        platform::PrivateTempFolder::create("_driver_backup_" + stamp + "_", options_.temp_parent, &outcome.error);
    if (!temp_root) return outcome;

    nlohmann::ordered_json driver_names = nlohmann::ordered_json::array();
    std::vector<DriverPackageGroup> groups;
    std::vector<std::string> skipped;
    for (const auto& driver : drivers) {
        // Drivers without an INF name are left out entirely, from the metadata and from the
        // skipped list too.
        if (!driver.inf_name || driver.inf_name->empty()) continue;
        nlohmann::ordered_json entry;
        entry["name"] = driver.name;
        entry["category"] = driver.category ? nlohmann::ordered_json(*driver.category) : nlohmann::ordered_json();
        // Added before the name check, so the metadata also lists drivers that are skipped below.
        // A missing category is stored as null.
        driver_names.push_back(std::move(entry));

        const std::string& inf = *driver.inf_name;
        if (!matches_oem_inf_pattern(inf)) {
            // A skipped driver is announced in the status text but does not count as a failed
            // export, so the outcome can still be complete.
            skipped.push_back(inf);
            continue;
        }
        add_to_package_group(groups, inf, driver.name);
    }

    if (!skipped.empty()) {
        status("Skipped " + std::to_string(skipped.size()) +
               " driver(s) with unexpected INF name(s): " + join_texts(skipped, ", "));
    }
    if (groups.empty()) {
        outcome.error = "No valid INF files selected.";
        return outcome;
    }

    status("Exporting drivers...");
    const std::size_t group_count = groups.size();
    PackageGroupSteps steps;
    steps.folder_name = [](const DriverPackageGroup& group) { return backup_group_name(group.names.front()); };
    steps.finished = [&](std::size_t k, const DriverPackageGroup& group, const DriverExport& exported_group) {
        if (!exported_group.ok)
            outcome.failed_exports.push_back(join_texts(group.names, ", ") + " (" + group.inf_name +
                                             "): " + exported_group.failure);
        // With 3 groups the values are 16, 33 and 50. Failed groups advance the bar as well.
        progress(static_cast<int>(std::floor(static_cast<double>(k + 1) / static_cast<double>(group_count) * 50.0)));
    };
    const PackageGroupExports exports = export_package_groups(options_.run_tool, groups, temp_root->path(), steps);
    // A non-empty `ended` stops the whole run before any archive is made, unlike the failures of
    // single packages gathered above.
    if (!exports.ended.empty()) {
        outcome.error = exports.ended;
        return outcome;
    }
    const int exported = exports.exported;

    if (exported == 0) {
        outcome.error = "No driver could be exported: " + join_texts(outcome.failed_exports, "; ");
        return outcome;
    }

    status("Creating archive...");
    const std::string day = get_currrent_date("%d.%m.%Y", options_.now());
    // Ignores the attempt number and draws afresh on each call, so a taken name is followed by a
    // new random one. The day is fixed beforehand and stays the same for all attempts.
    auto name_for = [&](int) { return "BackupDrivers-" + day + "-" + std::to_string(options_.draw_number()) + ".zip"; };
    auto metadata = [&] {
        nlohmann::ordered_json meta;
        meta["creation_date"] = get_currrent_date("%d-%m-%Y %H:%M:%S", options_.now());
        meta["number_of_drivers"] = driver_names.size();
        // Counts exported packages, whereas number_of_drivers counts list entries; several drivers
        // can share one package.
        meta["unique_inf_count"] = exported;
        meta["driver_names"] = driver_names;
        meta["driver_mapping"] = exports.mapping;
        return meta;
    };
    auto file_progress = [&](std::size_t done, std::size_t total) {
        // File 7 of 8 gives 50 + 35 = 85. `total` is never 0 here, since an export without files
        // triggers no call.
        progress(50 + static_cast<int>(std::floor(static_cast<double>(done) / static_cast<double>(total) * 40.0)));
    };
    BackupArchiveResult archive =
        write_backup_archive(temp_root->path(), backup_root, name_for, metadata, file_progress);
    if (!archive.ok) {
        outcome.error = archive.error;
        return outcome;
    }

    status("Finalizing...");
    progress(100);
    outcome.ok = true;
    outcome.archive_path = fs::absolute(archive.path, ec);
    // `ok` stays true while `error` is filled, so callers must test complete() to tell a full
    // backup from a partial one.
    if (!outcome.complete()) {
        outcome.error = "Backup incomplete: " + std::to_string(outcome.failed_exports.size()) +
                        " driver package(s) could not be exported (" + join_texts(outcome.failed_exports, "; ") +
                        "). The other drivers were saved to " + archive.path.filename().string() + ".";
    }
    return outcome;
}

}  // namespace quorvane
