#include "engine/restore_point_service.h"

#include <spdlog/spdlog.h>

#include "platform/command_runner.h"
#include "core/database/store_event_logger.h"
#include "base/text.h"

namespace quorvane {
namespace {

std::string explanation(const std::string& stage) {
    if (stage == "vss_service")
        return "A required Windows service (Volume Shadow Copy) was disabled and could not be re-enabled.";
    if (stage == "enable_protection") return "System Protection could not be enabled on the system drive.";
    if (stage == "checkpoint") return "Windows rejected the restore point creation request.";
    if (stage == "unknown") return "An unexpected error occurred.";
    return "Restore point creation failed.";
}

}  // namespace

const std::string& RestorePointService::script() {
    static const std::string text =
        "$ErrorActionPreference = 'Stop'; $ProgressPreference = 'SilentlyContinue'\n"
        "$r = [ordered]@{ success = $false; stage = ''; message = ''; note = '' }\n"
        "function Out-Result { $r | ConvertTo-Json -Compress }\n"
        "try {\n"
        "  $drive = $env:SystemDrive + '\\'\n"
        "  foreach ($name in @('VSS', 'swprv')) {\n"
        "    try {\n"
        "      $svc = Get-Service -Name $name\n"
        "      if ($svc.StartType -eq 'Disabled') { Set-Service -Name $name -StartupType Manual }\n"
        "      if ($svc.Status -ne 'Running') { Start-Service -Name $name }\n"
        "    } catch { $r.stage = 'vss_service'; $r.message = \"$name - $($_.Exception.Message)\"; Out-Result; exit 1 }\n"
        "  }\n"
        "  try { Enable-ComputerRestore -Drive $drive } catch { $r.stage = 'enable_protection'; "
        "$r.message = $_.Exception.Message; Out-Result; exit 1 }\n"
        "  $before = $null\n"
        "  try { $before = Get-ComputerRestorePoint | Sort-Object SequenceNumber -Descending | Select-Object -First 1 } "
        "catch { }\n"
        "  try { Checkpoint-Computer -Description $env:DRV_RP_NAME -RestorePointType 'MODIFY_SETTINGS' } catch { "
        "$r.stage = 'checkpoint'; $r.message = $_.Exception.Message; Out-Result; exit 1 }\n"
        "  $after = $null\n"
        "  try { $after = Get-ComputerRestorePoint | Sort-Object SequenceNumber -Descending | Select-Object -First 1 } "
        "catch { }\n"
        "  $r.success = $true; $r.stage = 'checkpoint'\n"
        "  if ($before -and $after -and $before.SequenceNumber -eq $after.SequenceNumber) { $r.note = 'throttled' } "
        "else { $r.note = 'created' }\n"
        "  Out-Result; exit 0\n"
        "} catch { $r.stage = 'unknown'; $r.message = $_.Exception.Message; Out-Result; exit 1 }";
    return text;
}

RestorePointService::RestorePointService(UpdateLogFn log_cb_, Database* database_)
    : log_cb(std::move(log_cb_)), database(database_) {}

void RestorePointService::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

void RestorePointService::event(const std::string& message, const std::string& context) const {
    record_store_event(database, message, "ERROR", context);
}

std::optional<nlohmann::json> RestorePointService::_parse_json_line(const std::string& output) {
    const std::string text = trimmed(output);
    if (text.empty()) return std::nullopt;
    std::size_t end = text.size();
    while (true) {
        const std::size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string line = trimmed(text.substr(from, end - from));
        if (line.size() >= 2 && line.front() == '{' && line.back() == '}') {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_discarded() && parsed.is_object()) return parsed;
        }
        if (start == std::string::npos) return std::nullopt;
        end = start;
    }
}

bool RestorePointService::create_restore_point(const std::string& name) {
    const std::string context = "RestorePointService.create_restore_point";
    try {
        CommandOptions options;
        Environment environment = current_environment();
        environment["DRV_RP_NAME"] = name;
        options.environment = std::move(environment);
        log("Requesting Windows Volume Shadow Copy platform execution (takes 30-90s)...", "info");
        const ToolResult ran =
            run_tool({"powershell.exe", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script()},
                     timeout_seconds, options);
        ran.rethrow_failure();
        const CommandResult& result = ran.result;
        const auto line = _parse_json_line(result.out);
        if (!line) {
            const std::string text = "Restore point failed with unreadable response: " + trimmed(result.err);
            log(text, "error");
            event(text, context);
            return false;
        }
        if (line->value("success", false) == true) {
            if (line->value("note", "") == "throttled")
                log("Windows reused an existing recent restore point instead of creating a new one (System Restore only "
                    "allows one checkpoint per 24 hours by default). Your existing point still covers this update.",
                    "warning");
            else
                log("System Restore Point configured cleanly.", "success");
            return true;
        }
        const std::string stage =
            line->contains("stage") && (*line)["stage"].is_string() ? (*line)["stage"].get<std::string>() : "unknown";
        const std::string message = line->contains("message") && (*line)["message"].is_string()
                                        ? (*line)["message"].get<std::string>()
                                        : "No further detail available.";
        const std::string text = explanation(stage) + " Details: " + message;
        log(text, "error");
        event(text, context + " -> stage=" + stage);
        return false;
    } catch (const CommandTimeout&) {
        const std::string text = "Windows System Restore Service did not reply before timeout limit.";
        log(text, "error");
        event(text, context + " -> TimeoutExpired");
        return false;
    } catch (const std::exception& e) {
        log(std::string("Unexpected error creating restore point: ") + e.what(), "error");
        event(e.what(), context);
        return false;
    }
}

}  // namespace quorvane
