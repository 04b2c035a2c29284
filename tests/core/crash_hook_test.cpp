// The crash hook: scrubbing, the crash row, and starting a checked reporter.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/app_state.h"
#include "base/config.h"
#include "base/digest.h"
#include "platform/process_start.h"
#include "platform/process_state.h"
#include "core/crash_hook.h"
#include "core/key_material.h"
#include "platform/window_messages.h"
#include "database_fixture.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

TEST(Sanitize, ScrubsHomeAndProfileNames) {
    const ScopedEnv env({{"HOME", "/home/alice"}, {"USERPROFILE", std::nullopt}});
    const std::pair<const char*, const char*> cases[] = {
        {"open /home/alice/docs/a.txt failed", "open <HOME>/docs/a.txt failed"},
        {R"(at c:\USERS\Bob\AppData\x.py)", R"(at c:\USERS\<REDACTED>\AppData\x.py)"},
        {R"(C:\Users\frank)", R"(C:\Users\<REDACTED>)"},
        {"C:\\Users\\gina\nnext line", "C:\\Users\\<REDACTED>"},
        {"/home/carol/x and /home/dan/y", "/home/<REDACTED>/x and /home/<REDACTED>/y"},
        {"/Users/erin/Library", "/Users/<REDACTED>/Library"},
        {"/users/erin/Library", "/users/erin/Library"},
        {"nothing personal", "nothing personal"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(_sanitize(in), out) << in;
}

class Window : public CrashWindow {
public:
    explicit Window(Database* db) : db_(db) {}
    Database* database() const override { return db_; }

private:
    Database* db_;
};

// An Ed25519 key, and the probe program placed and signed as the crash reporter.
class CrashHook : public ::testing::Test {
protected:
    CrashHook() {
        env.set("HOME", "/home/alice");
        env.set("USERPROFILE", std::nullopt);
        env.set("QRVN_PROBE_OUT", (dir / "started").string());
        env.set("QRVN_PROBE_TOKEN_FOLDER", (dir / "tokens").string());
        fs::create_directories(dir / "app");
        fs::create_directories(dir / "tokens");
        signing_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
        unsigned char raw[32];
        std::size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(signing_key.get(), raw, &length);
        public_hex = to_hex(std::string_view(reinterpret_cast<const char*>(raw), length));
        options.app_dir = dir / "app";
        options.public_key_hex = public_hex;
        options.token_folder = dir / "tokens";
        options.start = CrashHookOptions::defaults().start;
    }

    // A reporter of this test must not outlive it: the next test in the same
    // process would find it still running. The probes stay until released.
    ~CrashHook() override {
        write_file(dir / "started.release", "");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (const pid_t pid : reporter_pids())
            while (platform::process_is_running(pid) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::vector<pid_t> reporter_pids() const {
        std::vector<pid_t> pids;
        if (!fs::exists(dir / "started")) return pids;
        std::istringstream in(read_file(dir / "started"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("pid=", 0) == 0) pids.push_back(static_cast<pid_t>(std::stol(line.substr(4))));
        return pids;
    }

    fs::path reporter() const { return dir / "app" / platform::native_executable_name(Config::MIRKWELL_EXE); }

    void place_reporter(bool sign) {
        fs::copy_file(helper_path("crash_reporter_probe"), reporter(), fs::copy_options::overwrite_existing);
        if (sign) write_file(reporter().string() + ".sig", ed25519_sign(signing_key.get(), read_file(reporter())));
    }

    // The reporters started so far, once one has (within `wait`).
    std::vector<std::string> starts(std::chrono::milliseconds wait = std::chrono::milliseconds(30000)) {
        const auto until = std::chrono::steady_clock::now() + wait;
        std::vector<std::string> lines;
        for (;;) {
            lines.clear();
            if (fs::exists(dir / "started")) {
                std::istringstream in(read_file(dir / "started"));
                for (std::string line; std::getline(in, line);)
                    if (line.rfind("verified=", 0) == 0) lines.push_back(line);
            }
            if (!lines.empty() || std::chrono::steady_clock::now() >= until) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    TempDir dir;
    ScopedEnv env;
    PrivateKey signing_key;
    std::string public_hex;
    CrashHookOptions options;
    LogCapture logs;
};

TEST_F(CrashHook, LogsTheScrubbedErrorAndSkipsAnUnsignedReporter) {
    place_reporter(false);
    const std::string text = global_exception_handler("RuntimeError", "cannot read /home/alice/secret.txt",
                                                      "  File \"C:\\Users\\Bob\\main.py\", line 3\n", {}, options);
    EXPECT_EQ(text,
              "Traceback (most recent call last):\n  File \"C:\\Users\\<REDACTED>\\main.py\", line 3\n"
              "RuntimeError: cannot read <HOME>/secret.txt");
    EXPECT_TRUE(logged(logs, "critical", "Global Uncaught Exception Intercepted:")) << logs.text();
    EXPECT_NE(logs.text().find("Intercepted:\n" + text), std::string::npos) << logs.text();
    EXPECT_TRUE(logged(logs, "critical",
                       "Crash reporter unavailable or failed integrity check at crash time: " + reporter().string() +
                           ". Skipping telemetry for this crash."))
        << logs.text();
    EXPECT_EQ(logs.text().find("Could not log global crash to DB"), std::string::npos);
    EXPECT_EQ(logs.text().find("alice"), std::string::npos);
    EXPECT_TRUE(starts(std::chrono::milliseconds(300)).empty());
}

TEST_F(CrashHook, AReporterWhoseSignatureDoesNotMatchIsNotStarted) {
    place_reporter(true);
    write_file(reporter(), read_file(reporter()) + "tampered");
    global_exception_handler("E", "boom", "", {}, options);
    EXPECT_TRUE(logged(logs, "critical", "Crash reporter unavailable")) << logs.text();
    EXPECT_TRUE(starts(std::chrono::milliseconds(300)).empty());
}

TEST_F(CrashHook, WritesTheCrashRowAndStartsOneReporterWithItsToken) {
    FakeMachine machine;
    Database store(settings_for(dir / "system.bin", machine));
    Window window(&store);
    place_reporter(true);

    const std::string text = global_exception_handler(
        "KeyError", "'device'", "", [&]() -> CrashWindow* { return &window; }, options);
    global_exception_handler(
        "KeyError", "again", "", [&]() -> CrashWindow* { return &window; }, options);

    const auto rows = store.fetch_pending_logs({"id", "error_message"}, TABLE_CRASH_LOGS);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(sql_text(rows[0]["error_message"]), text);
    EXPECT_EQ(sql_text(store.connection().query_one("SELECT context FROM crash_logs")->operator[](0)),
              "Global Uncaught Exception");

    const auto started = starts();
    ASSERT_EQ(started.size(), 1u) << logs.text();
    EXPECT_EQ(started[0], "verified=true");
    EXPECT_FALSE(fs::exists(dir / "tokens" / AppConstants::CRASH_APP_TOKEN));
    EXPECT_TRUE(logged(logs, "warning", "Crash reporter is still running")) << logs.text();
}

TEST_F(CrashHook, AWindowWithoutItsStoreIsLoggedAndTheReporterStillStarts) {
    place_reporter(true);
    Window window(nullptr);
    global_exception_handler(
        "E", "early", "", [&]() -> CrashWindow* { return &window; }, options);
    EXPECT_TRUE(logged(logs, "error", "Could not log global crash to DB: the main window has not loaded its store yet"))
        << logs.text();
    EXPECT_EQ(starts().size(), 1u) << logs.text();

    // A failing provider is logged the same way; no window at all is silent.
    global_exception_handler(
        "E", "x", "", []() -> CrashWindow* { throw std::runtime_error("gone"); }, options);
    EXPECT_TRUE(logged(logs, "error", "Could not log global crash to DB: gone")) << logs.text();
}

TEST_F(CrashHook, ACaughtExceptionIsRenderedWithItsTypeName) {
    std::exception_ptr error;
    try {
        throw std::out_of_range("index 7");
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(global_exception_handler(error, "", {}, options), "std::out_of_range: index 7");
}

}  // namespace
