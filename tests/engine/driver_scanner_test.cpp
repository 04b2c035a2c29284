/*
 * Checks how DriverScanner turns PowerShell output into Driver records. The first tests call its
 * static helpers directly: quoting, batching, date conversion, output parsing and the merge of
 * several sources. The SampleScan tests run whole scans against a simulated machine, whose devices
 * and per-command behaviour they change before scanning. The simulator also logs the commands it
 * receives, so a test can check which queries ran, in what order and with how many ids. A scan
 * starts with bulk queries and reads single devices again where those left gaps.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/command_runner.h"
#include "engine/driver_scanner.h"
#include "scan_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::SimRoot;

// Compares ids exactly, including case, and returns the first match. The pointer leads into the
// given vector, so that vector must stay alive and unchanged while the result is used; never pass
// a temporary.
const Driver* find(const std::vector<Driver>& drivers, const std::string& device_id) {
    const auto it =
        std::find_if(drivers.begin(), drivers.end(), [&](const Driver& d) { return d.device_id == device_id; });
    return it == drivers.end() ? nullptr : &*it;
}

// Command names in the order the simulator logged them, repeats included.
std::vector<std::string> commands(const SimRoot& sim) {
    std::vector<std::string> out;
    for (const auto& line : sim.invocations()) out.push_back(line["command"]);
    return out;
}

// PowerShell takes the curly quotes U+2018 to U+201B as single quotes too, so each of them would
// end the literal unless doubled. Each is doubled as itself, not replaced by a plain quote. Double
// quotes and $( ) need no change, as nothing is expanded between single quotes.
TEST(DriverScanner, PsLiteralDoublesEveryQuoteForm) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"PCI\\VEN_1"}, "'PCI\\VEN_1'"},
        {{"a", "b"}, "'a','b'"},
        {{"it's"}, "'it''s'"},
        {{"x\u2018y"}, "'x\u2018\u2018y'"},
        {{"x\u2019y"}, "'x\u2019\u2019y'"},
        {{"x\u201Ay"}, "'x\u201A\u201Ay'"},
        {{"x\u201By"}, "'x\u201B\u201By'"},
        {{"\"$(calc)\""}, "'\"$(calc)\"'"},
    };
    for (const auto& [ids, expected] : cases) EXPECT_EQ(DriverScanner::_ps_literal(ids), expected);
}

TEST(DriverScanner, PsWrapsTheScriptWithTheEncodingPrefix) {
    const auto args = DriverScanner::_ps("Get-PnpDevice");
    ASSERT_EQ(args.size(), 5u);
    // The script is the last of five arguments and travels as one string, so the shell prefix and
    // the query cannot be split apart.
    EXPECT_EQ(args[0], "powershell");
    EXPECT_EQ(args[3], "-Command");
    // Pins the length, so any edit to the prefix shows up here.
    EXPECT_EQ(DriverScanner::_UTF8_PREFIX.size(), 58u);
    EXPECT_EQ(args[4], DriverScanner::_UTF8_PREFIX + "Get-PnpDevice");
}

TEST(DriverScanner, ChunksOfAHundred) {
    std::vector<std::string> ids(250, "x");
    const auto chunks = DriverScanner::_chunks(ids, 100);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 100u);
    // 250 ids fill two chunks of 100, and the remainder of 50 forms the last one.
    EXPECT_EQ(chunks[2].size(), 50u);
}

// Dates come out as day-month-year in UTC. 1618272000000 ms is exactly 18730 days after
// 1970-01-01, and adding 86399999 ms still stays within that day. Zero means no date, not 1
// January 1970. Text that holds no number is passed through, and the limit on long numbers
// concerns their value, not their digit count, so leading zeros do no harm.
TEST(DriverScanner, DriverDates) {
    const std::vector<std::pair<json, OptText>> cases = {
        {"/Date(1618272000000)/", "13-04-2021"},  // midnight UTC
        {"/Date(1618358399999)/", "13-04-2021"},  // last millisecond of that UTC day
        {1618272000000LL, "13-04-2021"},
        {"/Date(0)/", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
        {"unknown", "unknown"},
        {"/Date(99999999999999999999999999999999)/", std::nullopt},  // no overflow
        {"/Date(253402300800000)/", std::nullopt},                   // past the year 9999
        {"/Date(0000000000000000000001618272000000)/", "13-04-2021"},
        {"20210413", "01-01-1970"},  // the digits count milliseconds, whatever they look like
        // Windows PowerShell 5.1 writes a date inside a selected object as its value and display text.
        {json::parse(R"({"value":"\/Date(1618272000000)\/","DateTime":"Tuesday, 13 April 2021 00:00:00"})"),
         "13-04-2021"},
        {json::parse(R"({"DateTime":"Tuesday, 13 April 2021 00:00:00"})"), std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(DriverScanner::_format_driver_date(raw), expected) << raw.dump();
}

TEST(DriverScanner, QueryOutputShapes) {
    // No output is an empty list, not an error, and a byte order mark on its own still counts as
    // no output.
    for (const std::string blank : {" \r\n", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n"})
        EXPECT_TRUE(DriverScanner::parse_query_output("q", ToolResult::exited(0, blank)).empty()) << blank;
    EXPECT_EQ(
        DriverScanner::parse_query_output("q", ToolResult::exited(0, "\xEF\xBB\xBF[{\"DeviceID\":\"A\"}]\r\n")).size(),
        1u);
    // PowerShell writes a single result as a bare object instead of an array, so it has to be read
    // as a list of one.
    EXPECT_EQ(DriverScanner::parse_query_output("q", ToolResult::exited(0, R"({"DeviceID":"A"})")).size(), 1u);
    // Usable JSON is kept even when the exit code is 1; the same code with no output is a failure,
    // as the last check shows.
    EXPECT_EQ(
        DriverScanner::parse_query_output("q", ToolResult::exited(1, R"([{"DeviceID":"A"},{"DeviceID":"B"}])")).size(),
        2u);
    EXPECT_THROW(DriverScanner::parse_query_output("q", ToolResult::exited(0, "Get-CimInstance : Access denied")),
                 DriverScanError);
    EXPECT_THROW(DriverScanner::parse_query_output("q", ToolResult::exited(0, R"([{"DeviceID":)")), DriverScanError);
    // Valid JSON is not enough: the top level has to be an object or an array.
    EXPECT_THROW(DriverScanner::parse_query_output("q", ToolResult::exited(0, "42")), DriverScanError);
    EXPECT_THROW(DriverScanner::parse_query_output("q", ToolResult::exited(1, "", "powershell crashed")),
                 DriverScanError);
}

TEST(DriverScanner, MergePrecedence) {
    const DriverScanner::JsonList signed_drivers = {
        json::parse(R"({"DeviceName":"Cim name","DeviceID":"pci\\a","DriverVersion":"1.0","DriverProviderName":"P",
                        "DriverDate":"\/Date(1618272000000)\/","Manufacturer":"M","InfName":"cim.inf","HardwareID":"PCI\\A_CIM"})"),
        json::parse(R"({"DeviceName":"Only in CIM","DeviceID":"PCI\\B","DriverVersion":null,"DriverProviderName":null,
                        "DriverDate":null,"Manufacturer":null,"InfName":"b.inf","HardwareID":["H1","H2"]})"),
        json::parse(R"({"DeviceName":"No properties","DeviceID":"PCI\\C"})"),
        json::parse(R"({"DeviceName":"","DeviceID":"PCI\\D"})"),
        json::parse(R"({"DeviceName":"No id","DeviceID":""})"),
        json::parse(R"({"DeviceName":"Cim name","DeviceID":"PCI\\A"})"),
    };
    DriverScanner::ClassMap class_map;
    // The fields are class, friendly name, version and INF name. Keys are in upper case, while the
    // first record spells its id pci\a, so the lookup has to ignore case.
    class_map["PCI\\A"] = {"Net", "Friendly", "2.0", "oem1.inf"};
    // This friendly name does not rescue the device: its CIM name is empty, and that alone drops
    // the record.
    class_map["PCI\\D"] = {"Net", "Has a friendly name", "1", "d.inf"};
    DriverScanner::HardwareIdMap hw;
    hw["PCI\\A"] = {"PCI\\A_FULL", "PCI\\A_COMPAT"};
    // An empty list does not count as an answer, so PCI\B falls back to the hardware ids in its
    // CIM record.
    hw["PCI\\B"] = {};

    const auto drivers = DriverScanner::_parse_drivers(signed_drivers, class_map, hw);
    ASSERT_EQ(drivers.size(), 4u);  // no name or no id: dropped; duplicates kept
    const Driver& a = drivers[0];
    EXPECT_EQ(a.name, "Friendly");
    // The id keeps the spelling of the CIM record; upper case is used for the lookup alone.
    EXPECT_EQ(a.device_id, "pci\\a");
    EXPECT_EQ(a.driver_version, "2.0");
    EXPECT_EQ(a.inf_name, "oem1.inf");
    EXPECT_EQ(a.pnp_class, "Net");
    EXPECT_EQ(a.driver_date, "13-04-2021");
    EXPECT_EQ(a.hardware_ids, (std::vector<std::string>{"PCI\\A_FULL", "PCI\\A_COMPAT"}));
    const Driver& b = drivers[1];
    EXPECT_EQ(b.name, "Only in CIM");
    EXPECT_EQ(b.pnp_class, std::nullopt);
    // A field that is present but null stays without a value, whereas a field absent from the
    // record, as for PCI\C below, becomes "Unknown".
    EXPECT_EQ(b.driver_version, std::nullopt);
    EXPECT_EQ(b.provider, std::nullopt);
    EXPECT_EQ(b.inf_name, "b.inf");
    EXPECT_EQ(b.hardware_ids, (std::vector<std::string>{"H1", "H2"}));
    const Driver& c = drivers[2];
    EXPECT_EQ(c.driver_version, "Unknown");
    EXPECT_EQ(c.provider, "Unknown");
    EXPECT_TRUE(c.hardware_ids.empty());
    // The second record for PCI\A is the fourth driver: neither the duplicate nor its different
    // case is merged away.
    EXPECT_EQ(drivers[3].device_id, "PCI\\A");
}

class SampleScan : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so machine changes and knobs do not carry
    // over. The simulator must be active before scan(), which uses a default DriverScanner.
    void SetUp() override { sim.activate(); }
    std::vector<Driver> scan() { return DriverScanner().scan(); }
    SimRoot sim;
};

TEST_F(SampleScan, ReadsTheSampleMachineThroughEveryFallback) {
    const auto drivers = scan();
    // 44 signed drivers, two of them without a name.
    EXPECT_EQ(drivers.size(), 42u);
    EXPECT_EQ(find(drivers, "ROOT\\LEGACY_BEEP\\0000"), nullptr);
    EXPECT_EQ(find(drivers, "ACPI\\INT33A1\\1"), nullptr);
    EXPECT_EQ(find(drivers, "ROOT\\VMS_MP\\0001"), nullptr);  // unsigned

    const Driver* nvidia = find(drivers, "PCI\\VEN_10DE&DEV_2504&SUBSYS_397D1462&REV_A1\\4&2B5F3A1C&0&0008");
    ASSERT_NE(nvidia, nullptr);
    EXPECT_EQ(nvidia->pnp_class, "Display");
    EXPECT_EQ(nvidia->driver_date, "12-10-2022");
    EXPECT_EQ(nvidia->hardware_ids.size(), 3u);

    const Driver* sol = find(drivers, "PCI\\VEN_8086&DEV_A363&SUBSYS_86941043&REV_10\\3&11583659&0&B3");
    ASSERT_NE(sol, nullptr);
    EXPECT_EQ(sol->driver_version, "2130.1.16.0");  // the registry's version beats CIM's

    const Driver* audio =
        find(drivers, "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0887&SUBSYS_10438445&REV_1003\\4&2A6F2D1&0&0001");
    ASSERT_NE(audio, nullptr);
    // The registered sign arrives intact only if the output is handled as UTF-8 from end to end.
    EXPECT_EQ(audio->name, "Realtek\u00ae High Definition Audio");

    const Driver* com1 = find(drivers, "ACPI\\PNP0501\\0");  // missing from the PnP list
    ASSERT_NE(com1, nullptr);
    // Without a PnP entry the class is unknown, but the name still comes from CIM and the device
    // is kept.
    EXPECT_EQ(com1->pnp_class, std::nullopt);
    EXPECT_EQ(com1->name, "Communications Port (COM1)");

    const Driver* hub = find(drivers, "USB\\VID_05E3&PID_0610\\5&2F1B3A9&0&13");  // hardware-id fallback
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->hardware_ids.size(), 5u);

    const Driver* mei = find(drivers, "PCI\\VEN_8086&DEV_A360&SUBSYS_86941043&REV_10\\3&11583659&0&B0");
    ASSERT_NE(mei, nullptr);
    EXPECT_EQ(mei->hardware_ids, (std::vector<std::string>{"PCI\\VEN_8086&DEV_A360&SUBSYS_86941043&REV_10"}));
    EXPECT_EQ(mei->driver_version, "2140.1.15.1016");  // from the property read

    const Driver* touchpad = find(drivers, "HID\\VEN_ELAN&DEV_1200&COL01\\5&3B2A1C9&0&0000");
    ASSERT_NE(touchpad, nullptr);
    // The hardware id keeps its own "Col01", although the device id spells the same part in upper
    // case.
    EXPECT_EQ(touchpad->hardware_ids, (std::vector<std::string>{"HID\\VEN_ELAN&DEV_1200&Col01"}));

    const Driver* i2c = find(drivers, "PCI\\VEN_8086&DEV_A368&SUBSYS_86941043&REV_10\\3&11583659&0&A8");
    ASSERT_NE(i2c, nullptr);
    EXPECT_EQ(i2c->driver_date, std::nullopt);

    // Exact and ordered: the two fallbacks run once each, and the device information is completed
    // before the PnP entities are read.
    EXPECT_EQ(commands(sim), (std::vector<std::string>{"signed_drivers", "registry_walk", "pnp_devices",
                                                       "pnp_info_fallback", "pnp_entities", "hardware_id_fallback"}));
}

TEST_F(SampleScan, FallbackRecordsReplaceBulkOnesWhole) {
    auto machine = sim.machine();
    for (auto& d : machine["devices"]) {
        if (d["device_id"] == "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\4&1D5B2C7E&0&00E4") {
            // A version without an INF path leaves the registry record incomplete, which sends the
            // device to the fallback. The fallback in turn knows the INF path but no version, so
            // each source has one half.
            d["registry"] = {{"driver_version", "22.150.0.99"}, {"inf_path", nullptr}};
            d["properties"] = {{"DEVPKEY_Device_DriverVersion", nullptr},
                               {"DEVPKEY_Device_DriverInfPath", "oem58.inf"}};
        }
    }
    // Edits to the local JSON have no effect until they are handed back here.
    sim.set_machine(machine);
    const Driver* wifi = nullptr;
    const auto drivers = scan();
    wifi = find(drivers, "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\4&1D5B2C7E&0&00E4");
    ASSERT_NE(wifi, nullptr);
    // The registry's version goes with its record; the fallback's has none, so CIM's stands.
    EXPECT_EQ(wifi->driver_version, "22.150.0.3");
    EXPECT_EQ(wifi->inf_name, "oem58.inf");
}

TEST_F(SampleScan, ExactlyOneSignedDriverIsABareObject) {
    sim.set_machine({{"devices", {test::sim_device(1)}}});
    const auto drivers = scan();
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].name, "Device 1");
}

TEST_F(SampleScan, IncompleteDevicesGoInBatchesOfAHundred) {
    json devices = json::array();
    for (int i = 0; i < 250; ++i) {
        json d = test::sim_device(i);
        // Without registry data each device needs its version read separately.
        d["registry"] = false;
        devices.push_back(d);
    }
    sim.set_machine({{"devices", devices}});
    const auto drivers = scan();
    EXPECT_EQ(drivers.size(), 250u);
    // The last device has its own version, so results from the third batch reached the right
    // device.
    EXPECT_EQ(drivers[249].driver_version, "1.0.249");
    std::vector<size_t> batch_sizes;
    for (const auto& line : sim.invocations()) {
        if (line["command"] != "pnp_info_fallback") continue;
        // The logged arguments leave out the program name, so the script, at index 4 of the full
        // command line, is at index 3 here.
        const std::string script = line["args"][3];
        // Ids are joined by commas, so 99 commas mean 100 ids. This holds as long as neither the
        // ids nor the rest of the script contain a comma.
        batch_sizes.push_back(static_cast<size_t>(std::count(script.begin(), script.end(), ',')) + 1);
    }
    EXPECT_EQ(batch_sizes, (std::vector<size_t>{100, 100, 50}));
}

TEST_F(SampleScan, AHugeInventoryIsReadWhole) {
    json devices = json::array();
    for (int i = 0; i < 5000; ++i) devices.push_back(test::sim_device(i));
    sim.set_machine({{"devices", devices}});
    const auto drivers = scan();
    ASSERT_EQ(drivers.size(), 5000u);
    EXPECT_EQ(drivers[4999].name, "Device 4999");
    EXPECT_EQ(drivers[4999].driver_date, "13-04-2021");
    // The number of queries does not grow with the number of devices as long as the bulk results
    // are complete.
    EXPECT_EQ(sim.invocations().size(), 4u);  // no fallback was needed
}

// Devices the bulk queries leave incomplete, so their per-device reads (which
// give version 9.9) run.
json incomplete_devices(const std::vector<std::string>& ids) {
    json devices = json::array();
    for (const auto& id : ids) {
        // Every device starts from the same sample, so tests must tell them apart by id.
        json d = test::sim_device(1);
        d["device_id"] = id;
        d["registry"] = false;
        d["entity"] = false;
        d["properties"] = {{"DEVPKEY_Device_DriverVersion", "9.9"}};
        devices.push_back(d);
    }
    return devices;
}

TEST_F(SampleScan, QuotesInDeviceIdsStayInsideTheLiteral) {
    sim.set_machine({{"devices", incomplete_devices({"USB\\VID_1&PID_2\\O'BRIEN",
                                                     "USB\\VID_1&PID_2\\X\u2019;Remove-Item C:\\ -Recurse;\u2018"})}});
    const auto drivers = scan();
    ASSERT_EQ(drivers.size(), 2u);
    // Version 9.9 exists only behind the per-device read, so getting it proves that the query
    // reached the device under its exact id. An undoubled quote would have ended the literal
    // early.
    for (const auto& d : drivers) EXPECT_EQ(d.driver_version, "9.9") << d.device_id;
}

// An id no command line can carry fails that device's lookup, not the scan.
TEST_F(SampleScan, ADeviceIdThatCannotBeQueriedCostsOnlyItsOwnLookup) {
    // The explicit length keeps the embedded null character; built from a plain literal, the
    // string would end at ROOT\BAD and be an ordinary id.
    sim.set_machine({{"devices", incomplete_devices({std::string("ROOT\\BAD\0ID", 12), "ROOT\\GOOD\\0"})}});
    const auto drivers = scan();
    ASSERT_EQ(drivers.size(), 2u);
    // Both ids are few enough for one batch, yet the good one must still get its answer.
    EXPECT_EQ(drivers[1].driver_version, "9.9");
    EXPECT_NE(drivers[0].driver_version, "9.9");
}

TEST_F(SampleScan, BadToolOutputFailsTheScan) {
    for (const std::string command : {"signed_drivers", "registry_walk", "pnp_entities", "hardware_id_fallback"}) {
        for (const std::string mode : {"garbage", "truncated", "fail"}) {
            sim.set_knob(command, {{"mode", mode}});
            EXPECT_THROW(scan(), DriverScanError) << command << " " << mode;
            // Resets the knob, so the next command is tested with the others working normally.
            sim.set_knob(command, json::object());
        }
    }
}

TEST_F(SampleScan, AQueryPastItsTimeOutFailsTheScan) {
    sim.set_knob("registry_walk", {{"delay_ms", 5000}});
    // Ignores the time-out the scanner asks for and passes 1 second instead, well under the delay
    // of 5000 ms, which keeps the test short.
    const DriverScanner scanner([](const std::vector<std::string>& argv, double, const CommandOptions& options) {
        return run_tool_hidden(argv, 1, options);
    });
    // The time-out reaches the caller as CommandTimeout, so code that handles a failed scan has to
    // expect this type besides DriverScanError.
    EXPECT_THROW(scanner.scan(), CommandTimeout);
}

TEST_F(SampleScan, NoOutputMeansNothingFound) {
    sim.set_knob("signed_drivers", {{"mode", "empty"}});
    EXPECT_TRUE(scan().empty());
    // Restores the first query; otherwise the second scan would be empty for the wrong reason.
    sim.set_knob("signed_drivers", json::object());
    sim.set_knob("pnp_entities", {{"mode", "empty"}});
    const auto drivers = scan();
    ASSERT_EQ(drivers.size(), 42u);
    // Without PnP entities every driver keeps the one hardware id CIM gives.
    EXPECT_EQ(drivers[0].hardware_ids.size(), 1u);
}

}  // namespace
}  // namespace quorvane
