#include "engine/restore_service.h"

#include <cmath>
#include <map>
#include <set>

#include "platform/private_temp_folder.h"
#include "base/text.h"

namespace quorvane {
namespace fs = std::filesystem;

std::vector<std::string> restore_tasks(const std::vector<std::string>& selected_names) {
    std::vector<std::string> tasks;
    std::set<std::string> seen;
    for (const auto& name : selected_names) {
        if (seen.insert(name).second) tasks.push_back(name);
    }
    return tasks;
}

std::vector<std::pair<std::string, std::string>> restore_name_keys(const nlohmann::ordered_json& metadata) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!metadata.is_object()) return out;
    auto mapping = metadata.find("driver_mapping");
    if (mapping == metadata.end() || !mapping->is_object()) return out;
    std::map<std::string, std::size_t> position;
    for (auto it = mapping->begin(); it != mapping->end(); ++it) {
        if (!it.value().is_array()) continue;
        for (const auto& name : it.value()) {
            if (!name.is_string()) continue;
            const auto& text = name.get_ref<const std::string&>();
            auto found = position.find(text);
            if (found == position.end()) {
                position[text] = out.size();
                out.emplace_back(text, it.key());
            } else {
                out[found->second].second = it.key();
            }
        }
    }
    return out;
}

DriverRestoreService::DriverRestoreService(Options options) : options_(std::move(options)) {}

std::pair<int, std::string> DriverRestoreService::execute_pnputil(const fs::path& inf) const {
    if (!options_.run_tool) return {-1, "no command runner"};
    const ToolResult tool =
        options_.run_tool({"pnputil", "/add-driver", inf.string(), "/install"}, PNPUTIL_TIMEOUT_SECONDS, {});
    if (tool.timed_out())
        return {-1, "pnputil timed out after " + std::to_string(PNPUTIL_TIMEOUT_SECONDS) + " seconds"};
    if (!tool.ran()) return {-1, tool.error()};
    std::string text = tool.result.out;
    if (!tool.result.err.empty()) text += (text.empty() ? "" : "\n") + tool.result.err;
    return {tool.exit_code(), text};
}

RestoreOutcome DriverRestoreService::run(const std::vector<std::string>& selected_names, const fs::path& zip_path,
                                         const nlohmann::ordered_json& metadata, const RestoreCallbacks& cb) {
    RestoreOutcome outcome;
    auto progress = [&](int v) {
        if (cb.progress) cb.progress(v);
    };
    auto task_progress = [&](int v) {
        if (cb.task_progress) cb.task_progress(v);
    };
    auto status = [&](const std::string& text) {
        if (cb.status) cb.status(text);
    };
    const StoreEventLogger& log_event = options_.log_event;

    status("Extracting backup files...");
    const auto tasks = restore_tasks(selected_names);
    const auto name_keys = restore_name_keys(metadata);
    auto key_of = [&](const std::string& name) -> const std::string* {
        for (const auto& [n, key] : name_keys) {
            if (n == name) return &key;
        }
        return nullptr;
    };
    std::set<std::string> folders;
    for (const auto& name : tasks) {
        if (const std::string* key = key_of(name)) {
            if (auto folder = package_folder_for_key(*key)) folders.insert(*folder);
        }
    }

    std::string error;
    const auto temp_dir = platform::PrivateTempFolder::create("_driver_restore_", options_.temp_parent, &error);

    auto extraction_failed = [&](const std::string& why) {
        outcome.error = "Extraction failed: " + why;
        log_event(outcome.error, "ERROR", "DriverRestoreWorker.run");
        return outcome;
    };
    if (!temp_dir) return extraction_failed(error);
    auto reader = BackupArchiveReader::open(zip_path, options_.limits, &error);
    if (!reader) return extraction_failed(error);
    if (!reader->read_metadata(&error)) return extraction_failed(error);
    if (!reader->extract_folders(folders, temp_dir->path(), &error)) return extraction_failed(error);

    try {
        if (!(options_.is_admin && options_.is_admin())) {
            outcome.error = "Administrator privileges required.";
            return outcome;
        }
        if (options_.create_restore_point && !options_.create_restore_point()) {
            log_event("Warning: Could not create restore point. Proceeding with installation...", "WARNING",
                      "Restore Point Creator");
        }
        task_progress(100);

        const std::size_t n = tasks.size();
        std::size_t listed = 0;
        if (n == 0) {
            status("No drivers selected.");
            outcome.ok = true;
            return outcome;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (options_.running && !options_.running->load()) break;
            const std::string& name = tasks[k];
            task_progress(0);
            status("Restoring: " + name + "...");
            const std::string* key = key_of(name);
            // A name the backup kept no package for (a built-in driver) has nothing to put back.
            if (!key) continue;
            ++listed;
            const auto folder = package_folder_for_key(*key);
            const auto infs = folder ? find_package_infs(temp_dir->path(), *folder) : std::vector<fs::path>{};
            if (infs.empty()) {
                outcome.failed.push_back(name + ": no driver package for it in the backup");
            } else {
                task_progress(50);
                std::string failure;
                bool reboot = false;
                for (const auto& inf : infs) {
                    auto [code, text] = execute_pnputil(inf);
                    if (code == 0) continue;
                    if (code == ToolExitCodes::REBOOT_REQUIRED) {
                        reboot = true;
                        continue;
                    }
                    std::string reason;
                    if (code == -1) {
                        reason = text;
                    } else if (code == ToolExitCodes::NO_DEVICE_UPDATED) {
                        reason = "added to the driver store, but no device took it (pnputil exit code 259)";
                    } else {
                        reason = "pnputil exit code " + std::to_string(code);
                        if (auto detail = trimmed(text); !detail.empty()) reason += ": " + detail;
                    }
                    log_event("Error installing " + name + ": " + reason, "WARNING", "Driver Restore");
                    if (failure.empty()) failure = reason;
                }
                if (reboot) {
                    outcome.reboot_required = true;
                    outcome.trigger_drivers.push_back(name);
                }
                if (failure.empty()) {
                    outcome.restored.push_back(name);
                } else {
                    outcome.failed.push_back(name + ": " + failure);
                }
                task_progress(100);
            }
            progress(static_cast<int>(std::floor(static_cast<double>(k + 1) / static_cast<double>(n) * 100.0)));
        }

        if (outcome.failed.empty()) {
            status("Restoration Process Finished.");
            outcome.ok = true;
        } else {
            status("Restoration finished with errors.");
            outcome.error = std::to_string(outcome.failed.size()) + " of " + std::to_string(listed) +
                            " driver(s) could not be restored: " + join_texts(outcome.failed, "; ");
        }
    } catch (const std::exception& e) {
        outcome.ok = false;
        outcome.error = std::string("Worker Crash: ") + e.what();
        log_event(outcome.error, "CRITICAL", "DriverRestoreWorker.restore_logic");
    }
    return outcome;
}

}  // namespace quorvane
