/*
 * Runs one crash report from the server check to the marking of the sent rows. `run` wraps
 * `run_steps` and turns whatever escapes it into an outcome, while `stop` may come from another
 * thread and is noticed between steps. `accepted_` divides the run: before it is set, a stop ends
 * the run as Stopped; afterwards the stop is ignored and the rows are still marked.
 */
#include "crash_reporter/crash_report_job.h"

#include <spdlog/spdlog.h>

#include <system_error>
#include <vector>

#include "base/api_paths.h"
#include "base/app_state.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "crash_reporter/crash_log_sources.h"
#include "crash_reporter/crash_report_archive.h"
#include "platform/file_tree.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

using Kind = CrashReportOutcome::Kind;

CrashReportOutcome ended(Kind kind, std::string error = {}) {
    CrashReportOutcome outcome;
    outcome.kind = kind;
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

CrashReportJob::CrashReportJob(Database& database, APIClient& client, fs::path logs_dir)
    : database_(database), client_(client), logs_dir_(std::move(logs_dir)) {}

// The flag is set before the abort, so a run woken by the broken request already sees it and ends
// as Stopped instead of Failed. After acceptance there is no abort, and the marking goes on.
void CrashReportJob::stop() {
    stop_requested_ = true;
    if (!accepted_) client_.abort();
}

CrashReportOutcome CrashReportJob::run(const CrashReportEvents& events) {
    try {
        return run_steps(events);
    } catch (const platform::FileVanished& error) {
        // An interrupted step may surface as an exception, hence the look at the stop flag. Once
        // the archive is accepted, an error, for example from `mark_sent`, is Failed even if a
        // stop was requested. This text goes out without the "Runtime Exception: " prefix.
        return ended(stopping() && !accepted_ ? Kind::Stopped : Kind::Failed, error.what());
    } catch (const std::exception& error) {
        return ended(stopping() && !accepted_ ? Kind::Stopped : Kind::Failed,
                     std::string("Runtime Exception: ") + error.what());
    } catch (...) {
        return ended(stopping() && !accepted_ ? Kind::Stopped : Kind::Failed, "Runtime Exception: unknown error");
    }
}

CrashReportOutcome CrashReportJob::run_steps(const CrashReportEvents& events) {
    // Both callbacks are optional; calling an empty `std::function` would throw.
    auto status = [&](const char* main, const char* sub) {
        if (events.status) events.status(main, sub);
    };
    auto progress = [&](int percent) {
        if (events.progress) events.progress(percent);
    };
    if (stopping()) return ended(Kind::Stopped);

    status("Connecting...", "Checking server availability...");
    const bool reachable = client_.is_server_reachable();
    // Tested before `reachable`: an aborted check can look like an unreachable server, and a
    // canceled run must not report that.
    if (stopping()) return ended(Kind::Stopped);
    if (!reachable) return ended(Kind::Failed, "Reporting server is not reachable.");

    client_.sync_clock_offset();
    if (stopping()) return ended(Kind::Stopped);

    status("Connecting...", "Accessing system data...");
    status("Reading Logs", "Extracting system data...");
    std::vector<std::vector<Row>> rows;
    int total = 0;
    // `rows[i]` belongs to `SOURCES()[i]`; the packing and marking loops below depend on this
    // shared index.
    for (const LogSource& source : SOURCES()) {
        rows.push_back(database_.fetch_pending_logs(source.select_columns, source.table));
        total += static_cast<int>(rows.back().size());
    }
    // Opened once, not through a link: what is checked here is what is packed below.
    const platform::FolderTree logs(logs_dir_);
    if (logs.kind() == platform::FolderTree::Kind::Link)
        spdlog::warn("The logs folder {} is a link; it is left out of the crash report.", logs_dir_.string());
    // Log files alone are enough for a report, which then goes out with `records` 0.
    if (total == 0 && !logs.has_entries()) return ended(Kind::NothingToSend);
    if (stopping()) return ended(Kind::Stopped);

    status("Archiving data", "Packing and compressing system data...");
    MemoryZip archive;
    for (std::size_t i = 0; i < SOURCES().size(); ++i) {
        // A table without pending rows gets no member at all, rather than an empty array.
        if (!rows[i].empty()) archive.add(SOURCES()[i].payload_filename, rows_to_json_text(SOURCES()[i], rows[i]));
    }
    if (logs.kind() == platform::FolderTree::Kind::Folder) {
        status("Archiving data", "Finalizing data package...");
        archive.add(AppConstants::LOGS_ZIP_NAME, build_log_folder_archive(logs));
    }
    const std::string bytes = archive.finish();
    if (stopping()) return ended(Kind::Stopped);

    progress(75);
    status("Sending Data", "Sending diagnostic data...");
    const ApiResult answer =
        client_.post_file(ApiPaths::CRASH_REPORT_UPLOAD_ENDPOINT, CRASH_REPORT_FILENAME, bytes, "application/zip");
    if (!answer.ok) {
        // An aborted upload also comes back as not ok, so the stop is ruled out before an error
        // text is chosen.
        if (stopping()) return ended(Kind::Stopped);
        // The server's own text is used only if "error" is a non-empty string: {"error": ""} or a
        // body that is not an object gives "Upload failed".
        const auto error = answer.body.is_object() ? answer.body.find("error") : answer.body.end();
        const bool has_text = error != answer.body.end() && error->is_string() && !error->get<std::string>().empty();
        return ended(Kind::Failed, has_text ? error->get<std::string>() : "Upload failed");
    }
    // Set before the marking, so that neither a late stop nor an exception below can turn a
    // delivered report into Stopped.
    accepted_ = true;

    // Past this point a stop no longer counts: the rows that went must be marked.
    status("Finalizing System", "Updating data processing indices...");
    // Marks the rows fetched earlier instead of querying again; a row logged during the upload
    // stays pending for the next report.
    for (std::size_t i = 0; i < SOURCES().size(); ++i) {
        if (!rows[i].empty()) database_.mark_sent(SOURCES()[i].table, SOURCES()[i].id_column, rows[i]);
    }
    progress(100);
    CrashReportOutcome outcome = ended(Kind::Sent);
    outcome.records = total;
    outcome.bytes = static_cast<long long>(bytes.size());
    return outcome;
}

}  // namespace quorvane
