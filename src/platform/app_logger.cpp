/*
 * Sets up the process-wide spdlog logger and removes old daily files. A record passes the logger's
 * level check, is formatted with an upper-case level name, and goes to the day's file, or to
 * stderr when that file cannot be used. One mutex and one flag make the first setup the only one.
 * Code that wants its messages in the file has to log after that setup.
 */
#include "platform/app_logger.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "base/app_state.h"
#include "platform/local_time.h"
#include "platform/log_file.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Level names as they appear in the file: "WARNING", "ERROR", "CRITICAL".
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // Indexed by spdlog's level number, so the order must match its enumeration: warn is 3 and
        // gives "WARNING".
        static constexpr std::string_view names[] = {"TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL", "OFF"};
        const auto name = names[static_cast<int>(msg.level)];
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog clones the custom flags whenever it clones the formatter that holds them.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n");
    // The flag is added before set_pattern, because that call compiles the pattern and must
    // already know "*". SharedAppendSink counts on the two-byte line end given above.
    formatter->add_flag<UpperLevelFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S [%*] %v");
    return formatter;
}

// Appends each record in one piece to the shared day's file.
class SharedAppendSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit SharedAppendSink(const fs::path& path) : file_(path) {}

protected:
    // base_sink calls this with its mutex held. A message "a\nb" is written as "a\r\nb\r\n" in a
    // single append, so its lines stay together.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        // A text-mode file: every line end inside the message is CR LF as well.
        std::string line;
        line.reserve(formatted.size() + 8);
        const std::size_t body = formatted.size() - 2;  // the record's own "\r\n" ends it
        for (std::size_t i = 0; i < body; ++i) {
            if (formatted[i] == '\n') line += '\r';
            line += formatted[i];
        }
        line.append("\r\n");
        file_.append(line);
    }
    void flush_() override {}

private:
    platform::SharedLogFile file_;
};

// Guards g_initialized and the whole setup in initialize_in.
std::mutex g_init_mutex;
bool g_initialized = false;

}  // namespace

// cleanup_old_logs recognises files by this prefix and ending; change them together.
std::string daily_log_file_name(std::chrono::system_clock::time_point when) {
    return "app_" + get_currrent_date("%Y-%m-%d", when) + ".log";
}

void AppLogger::initialize() {
    if (AppConstants::LOGS_DIR_PATH.empty()) {
        // Held for this block only: initialize_in locks the same non-recursive mutex and would
        // otherwise deadlock.
        std::lock_guard lock(g_init_mutex);
        if (g_initialized) return;
        std::fprintf(stderr, "%s: no application-data folder (APPDATA is not set); logging to stderr only\n",
                     Config::APP_NAME.c_str());
    }
    initialize_in(AppConstants::LOGS_DIR_PATH);
}

void AppLogger::initialize_in(const fs::path& logs_dir, std::chrono::system_clock::time_point start) {
    std::lock_guard lock(g_init_mutex);
    if (g_initialized) return;
    // Set before the attempt, so a setup that fell back to stderr is not tried again.
    g_initialized = true;

    spdlog::sink_ptr sink;
    if (!logs_dir.empty()) {
        try {
            fs::create_directories(logs_dir);
            // The name is settled once, so a run that passes midnight stays with the file of its
            // first day.
            const fs::path file = logs_dir / daily_log_file_name(start);
            sink = std::make_shared<SharedAppendSink>(file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: cannot write the log in %s (%s); logging to stderr only\n",
                         Config::APP_NAME.c_str(), logs_dir.string().c_str(), e.what());
        }
    }
    if (!sink) sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    sink->set_formatter(make_formatter());

    auto logger = std::make_shared<spdlog::logger>(Config::APP_SAFE_NAME, std::move(sink));
    logger->set_level(spdlog::level::warn);
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(std::move(logger));
}

void AppLogger::clean_old_logs() {
    try {
        cleanup_old_logs(AppConstants::LOGS_DIR_PATH);
    } catch (const std::exception& e) {
        spdlog::error("Failed during scheduled log cleanup: {}", e.what());
    } catch (...) {
        // cleanup_old_logs catches only std::exception; this stops anything else from reaching the
        // caller.
        spdlog::error("Failed during scheduled log cleanup: unknown error");
    }
}

void cleanup_old_logs(const fs::path& folder, int days_to_keep) {
    std::error_code ec;
    // Not through a link in the folder's place: it would delete wherever it points.
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec))) return;
    // Widened to 64 bits because an int product would overflow from 24,856 days on. The default 30
    // days make 2,592,000 seconds.
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::seconds(int64_t{days_to_keep} * 86400);
    try {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() < 8 || !name.starts_with("app_") || !name.ends_with(".log")) continue;
            // Links are ruled out first, since is_regular_file and last_write_time follow them and
            // would judge the target.
            if (!entry.is_symlink() && entry.is_regular_file() && entry.last_write_time() < cutoff)
                fs::remove(entry.path());
        }
    } catch (const std::exception& e) {
        spdlog::error("Failed to complete log cleanup: {}", e.what());
    }
}

}  // namespace quorvane
