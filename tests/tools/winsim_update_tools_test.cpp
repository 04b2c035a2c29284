// The simulated expand, shutdown and PowerShell commands of a driver update.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/child_process.h"
#include "support/driver_packages.h"
#include "support/peer_log.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace quorvane::test {
namespace {

class WinsimUpdateTools : public ::testing::Test {
protected:
    ChildResult run(const std::string& tool, std::vector<std::string> args,
                    std::map<std::string, std::string> env = {}) {
        args.insert(args.begin(), SimRoot::bin_dir() + "/" + tool);
        auto all = sim.env();
        all.insert(env.begin(), env.end());
        return run_child(args, all);
    }
    SimRoot sim;
    TempDir work;
};

TEST_F(WinsimUpdateTools, UnknownCommandLinesFailLoudly) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"expand", {"-R", "x.cab"}},
        {"expand.exe", {}},
        {"shutdown", {"/s", "/t", "0"}},
        {"shutdown.exe", {"/r", "/t", "60"}},
        {"powershell", {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", "Checkpoint-Computer -Description x"}},
    };
    for (const auto& [tool, args] : cases) {
        const auto r = run(tool, args);
        EXPECT_NE(r.exit_code, 0) << tool;
        EXPECT_NE(r.err.find("not simulated"), std::string::npos) << r.err;
    }
    EXPECT_EQ(sim.invocations().size(), cases.size());
}

TEST_F(WinsimUpdateTools, TheRestoreWizardStartsOnItsOneCommandLineOnly) {
    const auto started = run("powershell", {"Start-Process rstrui.exe"});
    EXPECT_EQ(started.exit_code, 0) << started.err;
    EXPECT_NE(run("powershell", {"Start-Process", "rstrui.exe"}).exit_code, 0);
    sim.set_knob("restore_wizard", {{"mode", "fail"}, {"exit_code", 1}});
    const auto failed = run("powershell", {"Start-Process rstrui.exe"});
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_NE(failed.err.find("Start-Process"), std::string::npos) << failed.err;
    const auto calls = sim.invocations();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["command"], "restore_wizard");
    EXPECT_EQ(calls[0]["args"], nlohmann::json::array({"Start-Process rstrui.exe"}));
    EXPECT_EQ(calls[1]["command"], "");
}

TEST_F(WinsimUpdateTools, ExpandListsAndExtractsACabinet) {
    const auto cab = work / "pkg.cab";
    write_cab(cab, {{"pkg.inf", "[Version]"}, {"sub/pkg.sys", "binary"}});
    const auto listed = run("expand.exe", {"-D", cab.string()});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find(cab.string() + ": pkg.inf\r\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("2 files total."), std::string::npos);

    const auto out = work / "out";
    std::filesystem::create_directories(out);
    ASSERT_EQ(run("expand", {"-F:*", cab.string(), out.string()}).exit_code, 0);
    EXPECT_EQ(read_file(out / "pkg.inf"), "[Version]");

    write_file(work / "not.cab", "plain text");
    EXPECT_NE(run("expand", {"-D", (work / "not.cab").string()}).exit_code, 0);
    EXPECT_NE(run("expand", {"-F:*", (work / "missing.cab").string(), out.string()}).exit_code, 0);
}

TEST_F(WinsimUpdateTools, RestartIsPendingUntilAborted) {
    EXPECT_EQ(run("shutdown", {"/r", "/t", "60", "/c", "bye"}).exit_code, 0);
    EXPECT_EQ(sim.machine()["pending_restart"]["comment"], "bye");
    EXPECT_NE(run("shutdown", {"/r", "/t", "60", "/c", "again"}).exit_code, 0);
    EXPECT_EQ(run("shutdown", {"/a"}).exit_code, 0);
    EXPECT_FALSE(sim.machine().contains("pending_restart"));
    EXPECT_NE(run("shutdown", {"/a"}).exit_code, 0);
}

// The restart falls due: the programs of the session (the owners of its
// windows) are asked to close, and the machine has restarted. An aborted one
// ends nobody.
TEST_F(WinsimUpdateTools, ARestartThatFallsDueEndsTheSessionAndAnAbortedOneNothing) {
    const std::map<std::string, std::string> session = {{"QRVN_RUNTIME_DIR", (work / "run").string()},
                                                        {"QRVN_PEER_OUT", (work / "peer.log").string()}};
    // `ignoring_close`: a program that does not close when asked (its SIGTERM ignored).
    const auto serve = [&](const std::string& class_name, const std::string& title, bool ignoring_close = false) {
        auto all = sim.env();
        all.insert(session.begin(), session.end());
        const std::vector<std::string> argv = {helper_path("window_peer"), "serve", class_name, title, "100"};
        const int pid = ignoring_close ? start_child({"/bin/sh", "-c", "trap '' TERM; exec \"$0\" \"$@\"", argv[0],
                                                      argv[1], argv[2], argv[3], argv[4]},
                                                     all)
                                       : start_child(argv, all);
        EXPECT_TRUE(wait_for_text(work / "peer.log", "ready " + std::to_string(pid)));
        return pid;
    };
    const auto ended = [&](const std::string& command) {
        return wait_for(
            [&] {
                for (const auto& call : sim.invocations())
                    if (call["command"] == command) return true;
                return false;
            },
            std::chrono::seconds(30));
    };

    const int main_window = serve("Qt", "Quorvane");
    const int tray = serve("notifier", "TrayNotifierHiddenWindow");
    EXPECT_EQ(run("shutdown", {"/r", "/t", "1", "/c", "bye"}, session).exit_code, 0);
    ASSERT_EQ(run("shutdown", {"/a"}, session).exit_code, 0);
    ASSERT_TRUE(ended("session_end_aborted"));
    EXPECT_EQ(::kill(main_window, 0), 0);
    EXPECT_EQ(::kill(tray, 0), 0);
    EXPECT_FALSE(sim.machine().contains("restarts"));

    const int hung = serve("Hung", "Not closing", true);
    const auto scheduled = run("shutdown", {"/r", "/t", "1", "/c", "bye"}, session);
    EXPECT_EQ(scheduled.exit_code, 0) << scheduled.err;
    EXPECT_EQ(sim.machine()["pending_restart"], (nlohmann::json{{"seconds", 1}, {"comment", "bye"}}));
    EXPECT_EQ(wait_child(main_window), 128 + SIGTERM);
    EXPECT_EQ(wait_child(tray), 128 + SIGTERM);
    // One that does not close is ended, as Windows ends it after a while.
    EXPECT_EQ(wait_child(hung), 128 + SIGKILL);
    ASSERT_TRUE(ended("session_end"));
    const auto machine = sim.machine();
    EXPECT_FALSE(machine.contains("pending_restart"));
    ASSERT_EQ(machine["restarts"].size(), 1u);
    EXPECT_EQ(machine["restarts"][0]["comment"], "bye");
    // Restarted, it can be scheduled again.
    EXPECT_EQ(run("shutdown", {"/r", "/t", "60", "/c", "again"}, session).exit_code, 0);
    EXPECT_EQ(run("shutdown", {"/a"}, session).exit_code, 0);
    ASSERT_TRUE(ended("session_end_aborted"));
}

}  // namespace
}  // namespace quorvane::test
