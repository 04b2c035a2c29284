#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/command_runner.h"
#include "support/child_process.h"
#include "support/sim_root.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class WinsimPnputil : public ::testing::Test {
protected:
    // Through the program's own runner, which carries Windows' wide exit codes.
    ChildResult pnputil(std::vector<std::string> args) {
        args.insert(args.begin(), SimRoot::bin_dir() + "/pnputil");
        CommandOptions options;
        options.environment = current_environment();
        for (const auto& [name, value] : sim.env()) {
            if (value.empty()) options.environment->erase(name);
            else
                (*options.environment)[name] = value;
        }
        const CommandResult r = run_subprocess_cmd(args, 60, options);
        return {r.returncode, r.out, r.err};
    }
    json device(const std::string& name) {
        const json machine = sim.machine();
        for (const auto& d : machine["devices"]) {
            if (d.value("device_name", json()) == name) return d;
        }
        return nullptr;
    }
    SimRoot sim;
};

TEST_F(WinsimPnputil, ExportThenAddPutsThePackageBackUnderOnePublishedName) {
    const fs::path out = sim.root() / "export";
    auto exported = pnputil({"/export-driver", "oem41.inf", out.string()});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    EXPECT_NE(exported.out.find("Driver package exported successfully."), std::string::npos);
    const fs::path inf = out / "oem41_pkg.inf";
    ASSERT_TRUE(fs::exists(inf));

    auto machine = sim.machine();
    for (auto& d : machine["devices"]) {
        if (d["inf_name"] == "oem41.inf") d["driver_version"] = "32.0.0.1";
    }
    sim.set_machine(machine);

    auto first = pnputil({"/add-driver", inf.string(), "/install"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const json gpu = device("NVIDIA GeForce RTX 3060");
    EXPECT_EQ(gpu["driver_version"], "31.0.15.2225");
    EXPECT_EQ(gpu["registry"]["driver_version"], "31.0.15.2225");
    const std::string published = gpu["inf_name"];
    EXPECT_NE(first.out.find("Published Name:         " + published), std::string::npos);

    // The same package again keeps its name; nothing else on the machine changes.
    auto again = pnputil({"/add-driver", inf.string(), "/install"});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(device("NVIDIA GeForce RTX 3060")["inf_name"], published);
    // The store holds the added package and the one the device left, which
    // can still be exported.
    std::set<std::string> stored;
    const json machine_now = sim.machine();
    for (const auto& entry : machine_now["driver_store"]) stored.insert(entry["published_name"].get<std::string>());
    EXPECT_EQ(stored, (std::set<std::string>{published, "oem41.inf"}));
    EXPECT_EQ(pnputil({"/export-driver", "oem41.inf", (sim.root() / "left").string()}).exit_code, 0);
}

TEST_F(WinsimPnputil, FailuresAndKnobsAreReportedByExitCode) {
    EXPECT_EQ(pnputil({"/export-driver", "oem999.inf", (sim.root() / "x").string()}).exit_code, 2);
    EXPECT_EQ(pnputil({"/add-driver", (sim.root() / "missing.inf").string(), "/install"}).exit_code, 2);

    const fs::path stray = sim.root() / "stray" / "stray.inf";
    fs::create_directories(stray.parent_path());
    {
        std::ofstream(stray)
            << "[Version]\nDriverVer=01/02/2020,1.0.0.0\n[Models.NTamd64]\n%D%=Install, USB\\VID_FFFF&PID_0000\n";
    }
    // No device takes it.
    EXPECT_EQ(pnputil({"/add-driver", stray.string(), "/install"}).exit_code, 259);

    const fs::path out = sim.root() / "export";
    ASSERT_EQ(pnputil({"/export-driver", "oem41.inf", out.string()}).exit_code, 0);
    sim.set_knob("add_driver", {{"mode", "reboot"}});
    EXPECT_EQ(pnputil({"/add-driver", (out / "oem41_pkg.inf").string(), "/install"}).exit_code, 3010);
    sim.set_knob("add_driver", {{"mode", "fail"}, {"exit_code", 5}, {"message", "Access is denied."}});
    auto refused = pnputil({"/add-driver", (out / "oem41_pkg.inf").string(), "/install"});
    EXPECT_EQ(refused.exit_code, 5);
    EXPECT_EQ(refused.err, "Access is denied.");
    sim.set_knob("export_driver", {{"mode", "fail"}, {"exit_code", 5}});
    EXPECT_EQ(pnputil({"/export-driver", "oem41.inf", out.string()}).exit_code, 5);
}

// An INF whose install section carries a Reboot or Restart directive asks for
// a restart, as Windows reports it (3010).
TEST_F(WinsimPnputil, APackageWhoseInstallSectionSaysRebootAsksForARestart) {
    const std::string head =
        "[Version]\nDriverVer=01/02/2030,9.0.0.0\n[Models.NTamd64]\n%D%=Install, "
        "PCI\\VEN_10DE&DEV_2504&SUBSYS_397D1462&REV_A1\n";
    const struct {
        const char* name;
        std::string tail;
        int exit_code;
    } cases[] = {
        {"reboot", "[Install]\nCopyFiles = Files\nReboot\n", 3010},
        {"restart", "[install]\n  restart  \n", 3010},
        {"elsewhere", "[Install]\nCopyFiles = Files\n[Other]\nReboot\n", 0},
        {"none", "[Install]\nCopyFiles = Files\n", 0},
    };
    for (const auto& c : cases) {
        const fs::path inf = sim.root() / c.name / "pkg.inf";
        fs::create_directories(inf.parent_path());
        std::ofstream(inf) << head << c.tail;
        const auto r = pnputil({"/add-driver", inf.string(), "/install"});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.out << r.err;
        EXPECT_EQ(r.out.find("System reboot is needed.") != std::string::npos, c.exit_code == 3010) << c.name;
        EXPECT_EQ(device("NVIDIA GeForce RTX 3060")["driver_version"], "9.0.0.0") << c.name;
    }
}

}  // namespace
}  // namespace quorvane::test
