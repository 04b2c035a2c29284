#include "engine/restore_points.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>
#include <map>
#include <stdexcept>

#include "base/text.h"
#include "core/database/store_event_logger.h"
#include "platform/local_time.h"

namespace quorvane {
namespace {

// The CIM date-time up to its dot, read as UTC and written in local time.
std::string local_time_text(const std::string& cim) {
    const std::string stamp = cim.substr(0, cim.find('.'));
    if (stamp.size() != 14 || !std::all_of(stamp.begin(), stamp.end(), [](unsigned char c) { return std::isdigit(c); }))
        throw std::runtime_error("time data '" + stamp + "' does not match format '%Y%m%d%H%M%S'");
    std::tm utc{};
    auto number = [&](std::size_t at, std::size_t n) { return std::stoi(stamp.substr(at, n)); };
    utc.tm_year = number(0, 4) - 1900;
    utc.tm_mon = number(4, 2) - 1;
    utc.tm_mday = number(6, 2);
    utc.tm_hour = number(8, 2);
    utc.tm_min = number(10, 2);
    utc.tm_sec = number(12, 2);
    if (utc.tm_mon < 0 || utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
        utc.tm_min > 59 || utc.tm_sec > 61)
        throw std::runtime_error("time data '" + stamp + "' is out of range");
    const auto local = platform::local_from_utc(utc);
    if (!local) throw std::runtime_error("time data '" + stamp + "' is out of range");
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %I:%M %p", &*local);
    return text;
}

}  // namespace

std::string restore_point_type_text(std::int64_t code) {
    static const std::map<std::int64_t, std::string> names{
        {0, "Application Install"}, {1, "Application Uninstall"}, {7, "System"},  {10, "Device Driver Install"},
        {12, "Modify Settings"},    {13, "Cancelled Operation"},  {16, "Manual"}, {17, "Windows Update"}};
    const auto it = names.find(code);
    return it != names.end() ? it->second : std::to_string(code);
}

std::vector<RestorePointRecord> restore_point_records(const std::vector<platform::WmiRestorePoint>& instances) {
    std::vector<RestorePointRecord> records;
    for (const auto& instance : instances) {
        RestorePointRecord record;
        record.time = local_time_text(instance.CreationTime);
        record.description = instance.Description == "Scheduled Checkpoint" ? "Automatic Restore Point"
                                                                            : instance.Description;
        record.type = instance.RestorePointType;
        record.sequence = instance.SequenceNumber;
        records.push_back(std::move(record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const RestorePointRecord& a, const RestorePointRecord& b) { return a.sequence > b.sequence; });
    return records;
}

std::vector<RestorePointRecord> list_restore_points(Database* database, const RestorePointQuery& query) {
    try {
        const auto answer = query();
        if (!answer.ok) throw std::runtime_error(answer.error);
        return restore_point_records(answer.instances);
    } catch (const std::exception& e) {
        record_store_event(database, std::string("WMI Error: ") + e.what(), "WARNING", "Restore Point Loader");
        return {};
    }
}

std::pair<bool, std::string> delete_restore_point(std::int64_t sequence) {
    try {
        if (sequence < 0 || sequence > std::numeric_limits<std::uint32_t>::max())
            throw std::out_of_range("sequence number " + std::to_string(sequence) + " is out of range");
        const auto removal = platform::remove_restore_point(static_cast<std::uint32_t>(sequence));
        if (!removal.library_found)
            return {false, "System Restore components (srclient.dll) are missing from this Windows installation."};
        switch (removal.code) {
            case 0:
                return {true, "Success"};
            case 5:
                return {false, "Access Denied: Please run as Administrator."};
            case 1150:
                return {false, "System Restore is disabled or service is not responding."};
            default:
                return {false, "Windows Error: " + std::to_string(removal.code)};
        }
    } catch (const std::exception& e) {
        return {false, std::string("System Error: ") + e.what()};
    }
}

std::string launch_restore_wizard(const ToolRunner& run_tool) {
    constexpr double TIMEOUT_SECONDS = 120;  // the runner's own default
    const ToolResult tool = run_tool({"powershell", "Start-Process rstrui.exe"}, TIMEOUT_SECONDS, {});
    if (!tool.ran()) return tool.error();
    // A wizard that did not start is a failure, whatever the runner made of it.
    if (tool.exit_code() == 0) return {};
    const std::string said = trimmed(tool.result.err.empty() ? tool.result.out : tool.result.err);
    return "the command ended with exit code " + std::to_string(tool.exit_code()) + (said.empty() ? "" : ": " + said);
}

}  // namespace quorvane
