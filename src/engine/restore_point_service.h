#pragma once
// Makes a System Restore point before drivers change, through PowerShell.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/tool_runner.h"
#include "engine/update_callbacks.h"

namespace quorvane {

class Database;

class RestorePointService {
public:
    static constexpr double TIMEOUT_SECONDS = 120;
    // The script; the point's description comes from the environment
    // variable DRV_RP_NAME, never from the script text.
    static const std::string& script();

    explicit RestorePointService(UpdateLogFn log_cb = nullptr, Database* database = nullptr);

    bool create_restore_point(const std::string& name = "Driver Update");
    // The last line of `output` that is a JSON object; nothing when there is none.
    static std::optional<nlohmann::json> _parse_json_line(const std::string& output);

    UpdateLogFn log_cb;
    Database* database;
    double timeout_seconds = TIMEOUT_SECONDS;  // tests shorten it
    ToolRunner run_tool = run_tool_hidden;     // runs PowerShell

private:
    void log(const std::string& message, const std::string& level) const;
    void event(const std::string& message, const std::string& context) const;
};

}  // namespace quorvane
