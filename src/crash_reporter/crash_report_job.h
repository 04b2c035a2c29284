#pragma once
// One crash report, without Qt: check the server, read the unsent rows of every
// log source, pack them with the log folder, upload the archive signed and mark
// exactly the rows that were read. A stop from another thread is checked between
// the steps and ends a request in flight through the client.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace quorvane {

class APIClient;
class Database;

struct CrashReportEvents {
    std::function<void(int percent)> progress;
    std::function<void(const std::string& main, const std::string& sub)> status;
};

struct CrashReportOutcome {
    enum class Kind { Sent, NothingToSend, Failed, Stopped };
    Kind kind = Kind::Failed;
    int records = 0;      // unsent rows packed, both tables together
    long long bytes = 0;  // size of the whole archive
    std::string error;    // for Failed: the text meant for the user
};

class CrashReportJob {
public:
    CrashReportJob(Database& database, APIClient& client, std::filesystem::path logs_dir);

    // Never throws: every failure becomes a Failed outcome with its text.
    CrashReportOutcome run(const CrashReportEvents& events = {});
    // Any thread. Once the archive has been accepted the run still marks its rows.
    void stop();
    // True once the backend has accepted the archive of this run.
    bool accepted() const { return accepted_; }

private:
    CrashReportOutcome run_steps(const CrashReportEvents& events);
    bool stopping() const { return stop_requested_; }

    Database& database_;
    APIClient& client_;
    std::filesystem::path logs_dir_;
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> accepted_{false};
};

inline constexpr const char* CRASH_REPORT_FILENAME = "crash_report.zip";

}  // namespace quorvane
