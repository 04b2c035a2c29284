// The simulated expand, shutdown and PowerShell commands of a driver update.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/driver_packages.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"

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

}  // namespace
}  // namespace quorvane::test
