#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/child_process.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

using nlohmann::json;

const std::string PREFIX = "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; ";
const std::string SIGNED =
    "Get-CimInstance Win32_PnPSignedDriver | Select-Object DeviceName, DeviceID, DriverVersion, "
    "DriverProviderName, DriverDate, Manufacturer, InfName, HardwareID | ConvertTo-Json -Depth 4 -Compress";
const std::string ENTITIES =
    "Get-CimInstance Win32_PnPEntity | Select-Object DeviceID, HardwareID, CompatibleID | ConvertTo-Json -Depth 4 -Compress";

class Winsim : public ::testing::Test {
protected:
    ChildResult run(const std::string& tool, std::vector<std::string> args) {
        args.insert(args.begin(), SimRoot::bin_dir() + "/" + tool);
        return run_child(args, sim.env());
    }
    ChildResult powershell(const std::string& script) {
        return run("powershell", {"-NoProfile", "-NonInteractive", "-Command", PREFIX + script});
    }
    SimRoot sim;
};

TEST_F(Winsim, UnknownCommandLinesFailLoudly) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"powershell", {"-NoProfile", "-NonInteractive", "-Command", "Remove-Item C:\\ -Recurse"}},
        {"powershell", {"-Command", SIGNED}},
        {"powershell.exe", {"-NoProfile", "-NonInteractive", "-Command", "$ids = @('a') ; Get-PnpDevice"}},
        {"pnputil", {"/enum-drivers"}},
        {"rstrui.exe", {}},
    };
    for (const auto& [tool, args] : cases) {
        const auto r = run(tool, args);
        EXPECT_NE(r.exit_code, 0) << tool;
        EXPECT_TRUE(r.out.empty()) << tool;
        EXPECT_NE(r.err.find("not simulated"), std::string::npos) << r.err;
    }
    // Every command line is logged, also the ones it refuses.
    EXPECT_EQ(sim.invocations().size(), cases.size());
}

TEST_F(Winsim, NeedsASimulatedRoot) {
    auto env = sim.env();
    env["QRVN_SIM_ROOT"] = "";
    const auto r =
        run_child({SimRoot::bin_dir() + "/powershell", "-NoProfile", "-NonInteractive", "-Command", SIGNED}, env);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("QRVN_SIM_ROOT"), std::string::npos);
}

TEST_F(Winsim, AnswersInTheShapesWindowsGives) {
    const auto many = powershell(SIGNED);
    ASSERT_EQ(many.exit_code, 0) << many.err;
    EXPECT_NE(many.out.find(R"("DriverDate":"\/Date(1618272000000)\/")"), std::string::npos);
    const auto list = nlohmann::ordered_json::parse(many.out);
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.size(), 44u);
    EXPECT_EQ(list[0].begin().key(), "DeviceName");  // Select-Object order is kept

    json machine = sim.machine();
    machine["devices"] = json::array({machine["devices"][0]});
    machine["devices"][0]["hardware_ids"] = json::array();
    sim.set_machine(machine);
    const json one = json::parse(powershell(SIGNED).out);
    EXPECT_TRUE(one.is_object());
    EXPECT_TRUE(one["HardwareID"].is_null());
    EXPECT_TRUE(json::parse(powershell(ENTITIES).out)["HardwareID"].is_null());

    machine["devices"] = json::array();
    sim.set_machine(machine);
    const auto none = powershell(SIGNED);
    EXPECT_EQ(none.exit_code, 0);
    EXPECT_TRUE(none.out.empty());
}

TEST_F(Winsim, ComputerSystemGivesMakerAndModel) {
    const std::string query =
        "Get-CimInstance Win32_ComputerSystem | Select-Object Manufacturer, Model | ConvertTo-Json";
    const auto r = powershell(query);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json system = json::parse(r.out);
    EXPECT_EQ(system["Manufacturer"], sim.machine()["computer_system"]["Manufacturer"]);
    EXPECT_EQ(system["Model"], sim.machine()["computer_system"]["Model"]);

    json machine = sim.machine();
    machine.erase("computer_system");
    sim.set_machine(machine);
    const json unknown = json::parse(powershell(query).out);
    EXPECT_TRUE(unknown["Manufacturer"].is_null());
    EXPECT_TRUE(unknown["Model"].is_null());
}

TEST_F(Winsim, FallbacksMatchIdsWithoutCaseAndReadQuotedLiterals) {
    const std::string script =
        "$ids = @('pci\\ven_8086&dev_a360&subsys_86941043&rev_10\\3&11583659&0&b0','O''Brien\u2019\u2019s')\n"
        "Get-PnpDevice | Where-Object { $ids -contains $_.InstanceId } | ForEach-Object {\n"
        "  $h = Get-PnpDeviceProperty -InstanceId $_.InstanceId -KeyName 'DEVPKEY_Device_HardwareIds' -ErrorAction SilentlyContinue\n"
        "  $c = Get-PnpDeviceProperty -InstanceId $_.InstanceId -KeyName 'DEVPKEY_Device_CompatibleIds' -ErrorAction SilentlyContinue\n"
        "  [pscustomobject]@{ InstanceId = $_.InstanceId; HardwareIds = $h.Data; CompatibleIds = $c.Data }\n"
        "} | ConvertTo-Json -Depth 4 -Compress";
    json machine = sim.machine();
    json extra = machine["devices"][0];
    extra["device_id"] = "O'Brien\u2019s";
    machine["devices"].push_back(extra);
    sim.set_machine(machine);
    const auto r = powershell(script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json list = json::parse(r.out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["InstanceId"], "PCI\\VEN_8086&DEV_A360&SUBSYS_86941043&REV_10\\3&11583659&0&B0");
    EXPECT_EQ(list[1]["InstanceId"], "O'Brien\u2019s");
    EXPECT_EQ(sim.invocations().back()["command"], "hardware_id_fallback");
}

TEST_F(Winsim, KnobsMakeItFailSlowOrPrintGarbage) {
    sim.set_knob("signed_drivers", {{"mode", "fail"}, {"exit_code", 5}, {"message", "Access denied"}});
    auto r = powershell(SIGNED);
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.err, "Access denied");
    EXPECT_TRUE(r.out.empty());

    sim.set_knob("signed_drivers", {{"mode", "garbage"}});
    r = powershell(SIGNED);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(json::accept(r.out));

    // A knob named after the tool covers all its commands.
    sim.set_knob("signed_drivers", json::object());
    sim.set_knob("powershell", {{"delay_ms", 300}, {"mode", "truncated"}});
    const auto start = std::chrono::steady_clock::now();
    r = powershell(ENTITIES);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(json::accept(r.out));
}

// The root's registry holds the keys every Windows profile has, whatever else
// it holds already; a key there under other letter case keeps its values.
TEST_F(Winsim, ProfileGivesTheRegistryTheKeysEveryProfileHas) {
    const std::string winsim = (std::filesystem::path(SimRoot::bin_dir()).parent_path() / "winsim").string();
    const std::filesystem::path file = sim.root() / "registry.json";
    const json run_key = {
        {"HKEY_CURRENT_USER", {{"Software\\Microsoft\\Windows\\CurrentVersion\\Run", json::object()}}}};
    const json uninstall = {{"HKEY_LOCAL_MACHINE", {{"SOFTWARE\\Uninstall\\Q_is1", {{"InstallLocation", "/opt/q"}}}}}};
    const json kept_value = {
        {"HKEY_CURRENT_USER", {{"software\\microsoft\\windows\\currentversion\\run", {{"Quorvane", "\"q\""}}}}}};
    json with_uninstall = uninstall;
    with_uninstall.update(run_key);
    const struct {
        const char* name;
        std::optional<json> before;
        json after;
    } cases[] = {
        {"no registry yet", std::nullopt, run_key},
        {"only the uninstall entry", uninstall, with_uninstall},
        {"the key under other letter case", kept_value, kept_value},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.before) write_file(file, c.before->dump());
        for (int pass = 0; pass < 2; ++pass) {
            const auto r = run_child({winsim, "profile"}, sim.env());
            EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
            EXPECT_EQ(json::parse(read_file(file)), c.after) << c.name;
        }
    }
    const auto unknown = run_child({winsim, "profile", "extra"}, sim.env());
    EXPECT_NE(unknown.exit_code, 0);
    EXPECT_NE(unknown.err.find("not simulated"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace quorvane::test
