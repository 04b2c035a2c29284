// Which entries a single update and Update All send, and how many packages a run has to do.
#include "engine/update_selection.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using nlohmann::json;

// Three processor cores sharing one package, a package without a device, an
// entry whose package id was sent as null and one without any package id.
std::vector<UpdateRecord> scan_updates() {
    return parse_update_records(json::array({
        {{"device_id", "A0"}, {"device_name", "Core"}, {"driver_id", "cpu"}},
        {{"device_id", "A1"}, {"device_name", "Core"}, {"driver_id", "cpu"}},
        {{"device_id", "A2"}, {"device_name", "Core"}, {"driver_id", "cpu"}},
        {{"device_name", "Loose"}, {"driver_id", "x"}},
        {{"device_id", "N"}, {"device_name", "Net"}, {"driver_id", nullptr}},
        {{"device_id", "M"}, {"device_name", "Mouse"}},
    }));
}

TEST(UpdateSelection, ARowFindsTheEntryOfItsDeviceOrOfItsNameWithoutADevice) {
    const std::vector<UpdateRecord> updates = scan_updates();
    const struct {
        const char* name;
        const char* device_id;
        const char* device_name;
        const char* found;  // device_id or name of the entry, null for none
    } cases[] = {
        {"by device", "A2", "Core", "A2"},
        {"a device beats its name", "N", "Core", "N"},
        {"a name never takes another device's entry", "Z", "Core", nullptr},
        {"the name of an entry without a device", "Z", "Loose", "Loose"},
        {"no device, the name", "", "Loose", "Loose"},
        {"letter case counts", "", "loose", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = find_update_entry(updates, c.device_id, c.device_name);
        if (!c.found) {
            EXPECT_FALSE(entry);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->device_id == c.found || entry->device_name == c.found);
    }
}

TEST(UpdateSelection, UpdateAllMergesTheDevicesOfOnePackageAndKeepsTheOrder) {
    std::vector<json> merged;
    for (const UpdateRecord& group : merge_updates_by_package(scan_updates())) merged.push_back(group.to_json());
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0]["device_name"], "Core (+2 related components)");
    EXPECT_EQ(merged[0]["device_id"], "A0");
    EXPECT_EQ(merged[0]["affected_devices"], json::array({"Core", "Core", "Core"}));
    EXPECT_EQ(merged[0]["affected_device_ids"], json::array({"A0", "A1", "A2"}));
    EXPECT_EQ(merged[1]["device_name"], "Loose");
    EXPECT_EQ(merged[1]["affected_devices"], json::array({"Loose"}));
    EXPECT_EQ(merged[1]["affected_device_ids"], json::array({nullptr}));
    // Entries without a package id are not merged into one another.
    EXPECT_EQ(merged[2]["device_name"], "Net");
    EXPECT_EQ(merged[3]["device_name"], "Mouse");
    EXPECT_TRUE(merge_updates_by_package({}).empty());
}

TEST(UpdateSelection, OutstandingPackagesCountEachSharedPackageOnceAndSkipUpdatedRows) {
    const std::vector<UpdateRecord> stored = scan_updates();
    auto rows = [](const std::vector<std::pair<const char*, const char*>>& statuses) {
        std::vector<json> out;
        for (const auto& [id, status] : statuses) out.push_back({{"driver_id", id}, {"update_status", status}});
        return out;
    };
    const std::vector<UpdateRecord> mouse = {stored[5]};
    const struct {
        const char* name;
        std::vector<json> rows;
        std::vector<UpdateRecord> request;
        int outstanding;
    } cases[] = {
        // cpu, x, Net's own and Mouse's own.
        {"nothing updated yet", {}, {}, 4},
        {"a core updated, the package still outstanding for the others", rows({{"A0", "upto_date"}}), {}, 4},
        {"every core updated", rows({{"A0", "upto_date"}, {"A1", "upto_date"}, {"A2", "upto_date"}}), {}, 3},
        {"an outdated row counts", rows({{"N", "outdated"}, {"M", "upto_date"}}), {}, 3},
        {"what the run sends counts again", rows({{"M", "upto_date"}}), mouse, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outstanding_packages(stored, c.rows, c.request), c.outstanding);
    }
}

TEST(UpdateSelection, TheSingleUpdateBacksUpThePackageInstalledOnItsDeviceNow) {
    UpdateRecord entry = *parse_update_record({{"device_id", "A1"}, {"inf_name", "oem1.inf"}}).record;
    const json payload = {{"drivers", json::array({{{"device_id", "A0"}, {"inf_name", "oem7.inf"}},
                                                   {{"device_id", "A1"}, {"inf_name", "oem9.inf"}}})}};
    EXPECT_EQ(with_installed_package(entry, payload).inf_name, "oem9.inf");
    const json without_inf = {{"drivers", json::array({{{"device_id", "A1"}}})}};
    EXPECT_EQ(with_installed_package(entry, without_inf).inf_name, std::nullopt);
    for (const json& unusable : {json(), json::object(), json{{"drivers", "A1"}}, json{{"drivers", json::array()}}})
        EXPECT_EQ(with_installed_package(entry, unusable).inf_name, "oem1.inf") << unusable.dump();
}

}  // namespace
}  // namespace quorvane
