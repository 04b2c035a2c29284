// The real Mirkwell program, and the road from a crash of the main program to
// the report stored by the backend.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "app/installation.h"
#include "platform/launch_auth.h"
#include "report_fixture.h"
#include "support/wait_for.h"

namespace quorvane::test {
namespace {
namespace fs = std::filesystem;

bool running(int pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

void stop(int pid) {
    ::kill(pid, SIGTERM);
    wait_child(pid);
}

class MirkwellProgram : public ::testing::Test, public ReportFixture {
protected:
    fs::path token_file() const { return app_folder() / AppConstants::CRASH_APP_TOKEN; }
    std::map<std::string, std::string> env(const std::string& token) const {
        return {{"APPDATA", app_data().string()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QRVN_API_BASE", backend.server_base()},
                {"QRVN_CA_BUNDLE", backend.ca_bundle()},
                {LaunchAuth::ENV_VAR_NAME, token}};
    }
    std::string mirkwell() const { return (built_app_dir() / "Mirkwell").string(); }
    std::string log_text() const {
        std::string all;
        if (fs::exists(logs()))
            for (const auto& e : fs::directory_iterator(logs())) all += read_file(e.path());
        return all;
    }
    bool log_of_the_day_exists() const {
        if (!fs::exists(logs())) return false;
        for (const auto& e : fs::directory_iterator(logs()))
            if (e.path().filename().string().rfind("app_", 0) == 0) return true;
        return false;
    }
};

TEST_F(MirkwellProgram, ARefusedTokenEndsAtOnceWithExitZeroAndTheFileGone) {
    store->set_bool(AppDbSettings::SEND_TELEMETRY, true);
    store->log_crash_event("crash");
    const struct {
        const char* name;
        const char* file;  // null: no token file
        std::string env;   // empty: the variable unset
    } cases[] = {
        {"no variable", "tok-123", ""},
        {"no file", nullptr, "tok-123"},
        {"different tokens", "tok-123", "tok-456"},
        {"non-ASCII token", "t\xC3\xB6k", "t\xC3\xB6k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) write_file(token_file(), c.file);
        const auto result = run_child({mirkwell()}, env(c.env));
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_FALSE(fs::exists(token_file()));
        EXPECT_TRUE(log_of_the_day_exists()) << "logging is set up before the check";
    }
    EXPECT_TRUE(backend.requests().empty()) << "no window, no upload";
    EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
}

TEST_F(MirkwellProgram, ItsOwnLogIsNotWrittenIntoAFolderLinkedInPlaceOfTheLogs) {
    fs::create_directories(dir / "ssh");
    write_file(dir / "ssh" / "id_ed25519", "PRIVATE KEY");
    fs::remove_all(logs());
    fs::create_directory_symlink(dir / "ssh", logs());
    const auto result = run_child({mirkwell()}, env(""));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("is a link"), std::string::npos) << result.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "ssh")) names.push_back(e.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"id_ed25519"}));
}

TEST_F(MirkwellProgram, WithoutAYesTheWindowStaysAndNothingIsUploaded) {
    store->log_crash_event("crash");
    for (const char* consent : std::initializer_list<const char*>{"0", "yes", nullptr}) {
        SCOPED_TRACE(consent ? consent : "absent");
        if (consent) {
            store->set_setting(AppDbSettings::SEND_TELEMETRY, std::string_view(consent));
        } else {
            store->connection().execute("DELETE FROM system_settings WHERE key = 'send_telemetry'");
        }
        write_file(token_file(), "tok-ok");
        const int pid = start_child({mirkwell()}, env("tok-ok"));
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // well past the 1500 ms start of an upload
        EXPECT_TRUE(running(pid)) << "the window waits for the user";
        EXPECT_FALSE(fs::exists(token_file()));
        stop(pid);
    }
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
}

TEST_F(MirkwellProgram, ACrashOfTheMainProgramReachesTheBackendAndMarksWhatWasRead) {
    Installation install;
    // A store that has been through its first run: enrolled, consent given.
    store->set_bool(AppDbSettings::SEND_TELEMETRY, true);
    store->set_bool(AppDbSettings::FIRST_RUN, false);
    store->log_system_event("before the crash", "WARNING");
    // The upload is held back long enough to write a row after the reporter's read.
    backend.arm_fault({{"path", "/api/client/crash-reports"}, {"mode", "slow"}, {"delay_ms", 3000}});

    auto main_env = env("");
    main_env["QRVN_RUNTIME_DIR"] = install.runtime().string();
    main_env["QRVN_TEST_THROW_IN_SLOT"] = "test crash in a slot for /home/alice/private";
    const int main_pid = start_child({install.exe().string()}, main_env);
    struct Stopper {
        int pid;
        ~Stopper() {
            if (running(pid)) stop(pid);
        }
    } stopper{main_pid};
    ASSERT_TRUE(wait_for([&] { return upload_attempts() > 0; }, std::chrono::seconds(60)))
        << backend.requests().dump() << backend.log() << log_text();
    store->log_system_event("after the read", "INFO");
    // Marked only once the backend has answered, so its file is whole by then.
    ASSERT_TRUE(wait_for([&] { return unsent(TABLE_CRASH_LOGS).empty(); }, std::chrono::seconds(30)))
        << backend.log() << log_text();
    // The reporter closes itself after a sent report; the main program keeps running.
    EXPECT_TRUE(wait_for([&] { return !fs::exists(token_file()); }, std::chrono::seconds(5)));
    EXPECT_TRUE(running(main_pid));

    const auto reports = stored_reports();
    ASSERT_EQ(reports.size(), 1u);
    const auto members = read_zip(reports[0]);
    ASSERT_EQ(names_of(members),
              (std::vector<std::string>{"crash_logs.json", "system_logs.json", "app_logs_folder.zip"}));
    const auto crashes = nlohmann::ordered_json::parse(members[0].bytes);
    ASSERT_EQ(crashes.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : crashes[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"log_id", "timestamp", "error_details"}));
    EXPECT_EQ(crashes[0]["log_id"], 1);
    const std::string details = crashes[0]["error_details"];
    EXPECT_NE(details.find("test crash in a slot for /home/<REDACTED>/private"), std::string::npos) << details;
    EXPECT_EQ(members[0].bytes.rfind("[\n  {\n    \"log_id\": 1,\n    \"timestamp\": \"", 0), 0u) << members[0].bytes;
    const auto events = nlohmann::json::parse(members[1].bytes);
    bool before = false;
    for (const auto& e : events) {
        before |= e["message"] == "before the crash";
        EXPECT_NE(e["message"], "after the read");
    }
    EXPECT_TRUE(before) << members[1].bytes;

    const auto logs_zip = read_zip(members[2].bytes);
    bool hook_logged = false;
    for (const auto& m : logs_zip)
        hook_logged |= m.bytes.find("Global Uncaught Exception Intercepted") != std::string::npos;
    EXPECT_TRUE(hook_logged) << "the main program's log file travels with the report";

    EXPECT_TRUE(unsent(TABLE_CRASH_LOGS).empty());
    // Exactly the rows read are marked (table by table, so the second may follow a
    // moment after the first); what came later (ours, or the still running main
    // program's own events) waits for the next report.
    std::vector<std::string> waiting;
    auto carried_still_unsent = [&] {
        waiting.clear();
        bool any = false;
        for (const auto& row : store->fetch_pending_logs({"id", "error_message"}, TABLE_SYSTEM_LOGS)) {
            waiting.push_back(*sql_text(row[1]));
            for (const auto& e : events) any |= e["log_id"] == std::get<std::int64_t>(row[0]);
        }
        return any;
    };
    EXPECT_TRUE(wait_for([&] { return !carried_still_unsent(); }, std::chrono::seconds(10))) << "sent but unmarked";
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), "after the read"), waiting.end());
}

}  // namespace
}  // namespace quorvane::test
