/*
 * Checks the payload a driver scan produces, from the vendor and device codes of one driver up to
 * the full result for a sample machine. The first cases call build_payload directly with hand-made
 * groups and facts. The fixture cases run the whole pipeline over a simulated system: scan,
 * filter, group, build. Key order and driver order count, so the payload is held as ordered JSON
 * and compared as text in one case.
 */
#include <gtest/gtest.h>

#include "engine/driver_scan_pipeline.h"
#include "scan_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Fixed facts instead of those of the machine running the tests. The fixture also passes this
// function to the pipeline as its source of facts, so its host name and fingerprint turn up in the
// payloads.
ScanFacts sample_facts() {
    ScanFacts facts;
    facts.os = {{"os", "Windows"}, {"release", "10"}, {"version", "10.0.19045"}, {"archX", "x64"}};
    facts.motherboard = {{"manufacturer", "ASUSTeK COMPUTER INC."}, {"model", "ROG STRIX Z390-F"}};
    facts.hostname = {{"hostname", "DESKTOP-SAMPLE"}};
    facts.fingerprint = std::string(64, 'a');
    return facts;
}

Driver make(std::string name, OptText pnp_class, std::vector<std::string> hardware_ids = {}) {
    Driver d;
    d.name = std::move(name);
    d.device_id = "PCI\\" + d.name;
    d.pnp_class = std::move(pnp_class);
    d.hardware_ids = std::move(hardware_ids);
    return d;
}

// Takes its own copy because categorize_list writes the category and icon into the drivers it is
// given.
CategoryGroups groups_of(std::vector<Driver> drivers) { return DriverCategorizer::categorize_list(drivers); }

TEST(DriverScanPipeline, HardwareMetadataComesFromTheFirstIdOnly) {
    using P = std::pair<OptText, OptText>;
    // The match ignores case but returns the digits as written, and takes four of them: dev_2504a
    // gives 2504. VEN_XYZ1 isn't hex, so the search moves on to VEN_10EC, and DEV_00 is too short
    // to count. A USB ID in first place gives nothing, even with a PCI ID behind it.
    const std::vector<std::pair<std::vector<std::string>, P>> cases = {
        {{"PCI\\VEN_8086&DEV_3E92&SUBSYS_86941043"}, {"8086", "3E92"}},
        {{"pci\\ven_10de&dev_2504a"}, {"10de", "2504"}},
        {{"PCI\\VEN_XYZ1&VEN_10EC&DEV_00"}, {"10EC", std::nullopt}},
        {{"USB\\VID_046D&PID_C52B", "PCI\\VEN_8086&DEV_1234"}, {std::nullopt, std::nullopt}},
        {{}, {std::nullopt, std::nullopt}},
    };
    for (const auto& [ids, expected] : cases)
        EXPECT_EQ(DriverScanPipeline::_extract_hw_metadata(ids), expected) << (ids.empty() ? "" : ids[0]);
}

TEST(DriverScanPipeline, PayloadShapeAndOrder) {
    // GPU is passed between the two Net drivers but comes out last, since the payload follows the
    // groups: Wi-Fi, LAN, GPU.
    const auto payload = DriverScanPipeline::build_payload(
        groups_of({make("Wi-Fi", "Net", {"PCI\\VEN_8086&DEV_2723"}), make("GPU", "Display"), make("LAN", "Net")}),
        sample_facts());
    // Written out as text to pin the key order and the explicit nulls: a field without a value is
    // sent as null, not left out.
    const std::string expected_head =
        R"x({"machine":{"machine_uuid":")x" + std::string(64, 'a') +
        R"x(","hostname":"DESKTOP-SAMPLE","app_version":"v1.0.0 (64-bit)"},)x"
        R"x("system":{"manufacturer":"ASUSTeK COMPUTER INC.","model":"ROG STRIX Z390-F"},)x"
        R"x("os":{"version_name":"Windows 10","major_version":10,"build_number":19045,"architecture":"x64"},)x"
        R"x("driver_count":3,"drivers":[{"device_name":"Wi-Fi","device_id":"PCI\\Wi-Fi",)x"
        R"x("hardware_ids":["PCI\\VEN_8086&DEV_2723"],"vendor_id":"8086","device_code":"2723",)x"
        R"x("driver_version":null,"driver_date":null,"provider":null,"manufacturer":null,"inf_name":null,)x"
        R"x("pnp_class":"Net","category":"Network","icon":"mdi6.lan-connect"},{"device_name":"LAN")x";
    // Compares just the beginning, which covers the header, the whole first driver and the name of
    // the second. The checks below look up the rest by key.
    EXPECT_EQ(payload.dump().substr(0, expected_head.size()), expected_head);
    EXPECT_EQ(payload["drivers"][2]["category"], "Graphics");
    EXPECT_EQ(payload["drivers"][1]["hardware_ids"], ordered_json::array());
}

TEST(DriverScanPipeline, MissingFactsGiveTheDefaults) {
    struct Case {
        json os;
        json motherboard;
        std::string version_name;
        int major;
        int build;
    };
    // The name is the system and its release with a space between, so a missing release leaves the
    // space at the end. Major and build are the first and last parts of the version: 10.0.22631
    // gives 10 and 22631, and a lone 7 serves as both. If either part isn't a number, both become
    // 0, as with 10.0.x.
    const std::vector<Case> cases = {
        {json::object(), {{"error", "WMI failed"}}, "Unknown ", 0, 0},
        {{{"os", "Windows"}, {"version", "10.0.22631"}}, json::object(), "Windows ", 10, 22631},
        {{{"os", "Windows"}, {"release", "11"}, {"version", "10.0.x"}}, json::object(), "Windows 11", 0, 0},
        {{{"version", "7"}}, json::object(), "Unknown ", 7, 7},
    };
    for (const auto& c : cases) {
        ScanFacts facts;
        facts.os = c.os;
        // An object that holds just an error is treated like an empty one: the maker becomes
        // Generic and the model Unknown.
        facts.motherboard = c.motherboard;
        const auto payload = DriverScanPipeline::build_payload({}, facts);
        EXPECT_EQ(payload["os"]["version_name"], c.version_name);
        EXPECT_EQ(payload["os"]["major_version"], c.major);
        EXPECT_EQ(payload["os"]["build_number"], c.build);
        EXPECT_EQ(payload["os"]["architecture"], "");
        EXPECT_EQ(payload["system"]["manufacturer"], "Generic");
        EXPECT_EQ(payload["system"]["model"], "Unknown");
        EXPECT_EQ(payload["machine"]["hostname"], "Unknown-Host");
        EXPECT_EQ(payload["driver_count"], 0);
    }
}

TEST(DriverScanPipeline, SortKeepsTheOrderOfEqualNames) {
    // Alpha and alpha differ only in case and go in in that order. They must come out the same
    // way, ahead of beta, which went in first.
    auto payload = DriverScanPipeline::build_payload(
        groups_of({make("beta", "Net"), make("Alpha", "Net"), make("alpha", "Net")}), sample_facts());
    sort_payload_drivers(payload);
    std::vector<std::string> names;
    for (const auto& d : payload["drivers"]) names.push_back(d["device_name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
}

class SamplePipeline : public ::testing::Test {
protected:
    // The simulated system has to be active before a scan starts, so it is switched on here and
    // not in the single cases.
    void SetUp() override { sim.activate(); }
    // Builds a new scanner and pipeline for each call, so a case can scan more than once. Without
    // a category the list is not narrowed.
    ordered_json run(const OptText& category = std::nullopt) {
        return DriverScanPipeline(DriverScanner(), sample_facts).run(category);
    }
    test::SimRoot sim;
};

TEST_F(SamplePipeline, FiltersAndGroupsTheSampleMachine) {
    const auto payload = run();
    // 42 named drivers less the six of blocked classes.
    EXPECT_EQ(payload["driver_count"], 36);
    ASSERT_EQ(payload["drivers"].size(), 36u);
    // Notes a category only when it differs from the one before. A category split into two blocks
    // would therefore appear twice here.
    std::vector<std::string> categories;
    for (const auto& d : payload["drivers"]) {
        EXPECT_NE(d["pnp_class"], "Volume");
        const std::string category = d["category"];
        if (categories.empty() || categories.back() != category) categories.push_back(category);
    }
    // Each category stands together, in the order it first occurs in the scan.
    std::vector<std::string> unique = categories;
    // std::unique compares neighbours only, so the copy is sorted first. It returns the end
    // exactly when no category was noted twice, which means that the groups are unbroken.
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(categories.front(), "Graphics");
    EXPECT_EQ(categories[1], "Network");
    // The root-enumerated loopback adapter is sent.
    bool loopback = false;
    // One match is enough, wherever it stands in the list. The backup filter would refuse this ID,
    // so the check also shows that the pipeline uses the scan filter.
    for (const auto& d : payload["drivers"]) loopback |= d["device_id"] == "ROOT\\NET\\0000";
    EXPECT_TRUE(loopback);
}

TEST_F(SamplePipeline, TargetCategoryNarrowsTheList) {
    const auto network = run("Network");
    EXPECT_EQ(network["driver_count"], 4);
    for (const auto& d : network["drivers"]) EXPECT_EQ(d["category"], "Network");
    // A category without drivers is not an error. The count is 0, the list is an empty array
    // rather than null, and the machine's own data is still filled in.
    const auto none = run("Scanners");
    EXPECT_EQ(none["driver_count"], 0);
    EXPECT_EQ(none["drivers"], ordered_json::array());
    EXPECT_EQ(none["machine"]["hostname"], "DESKTOP-SAMPLE");
}

}  // namespace
}  // namespace quorvane
