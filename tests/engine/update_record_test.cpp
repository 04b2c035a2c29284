#include <gtest/gtest.h>

#include "engine/update_record.h"
#include "update_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(UpdateRecord, ParseTakesTheTypedMembersAndKeepsTheRest) {
    const json entry = json::parse(R"({
        "device_id": "PCI\\A", "driver_id": "pkg-7", "device_name": "Wi-Fi", "inf_name": "oem5.inf",
        "category": "Network", "download_url": "/drivers/download/w.zip", "file_name": "w.zip",
        "sha256": "ab", "silent_install_cmd": "/S", "current_version": "1.0", "latest_version": "2.0",
        "release_date": "2024-06-01", "reboot_required": true, "affected_devices": ["Wi-Fi", "BT"],
        "affected_device_ids": ["PCI\\A", null], "is_whql": true, "size": 12, "vendor": null})");
    const UpdateRecordParse parsed = parse_update_record(entry);
    ASSERT_TRUE(parsed.record) << parsed.refused;
    const UpdateRecord& r = *parsed.record;
    EXPECT_EQ(r.device_id, "PCI\\A");
    EXPECT_EQ(r.driver_id, "pkg-7");
    EXPECT_EQ(r.name_or("x"), "Wi-Fi");
    EXPECT_EQ(r.inf_name, "oem5.inf");
    EXPECT_EQ(r.category, "Network");
    EXPECT_EQ(r.download_url, "/drivers/download/w.zip");
    EXPECT_EQ(r.file_name, "w.zip");
    EXPECT_EQ(r.sha256, "ab");
    EXPECT_EQ(r.silent_install_cmd, OptText("/S"));
    EXPECT_EQ(r.current_version, "1.0");
    EXPECT_EQ(r.latest_version, "2.0");
    EXPECT_EQ(r.release_date, "2024-06-01");
    EXPECT_TRUE(r.needs_reboot());
    EXPECT_EQ(r.affected_devices, (std::vector<OptText>{"Wi-Fi", "BT"}));
    EXPECT_EQ(r.affected_device_ids, (std::vector<OptText>{"PCI\\A", std::nullopt}));
    EXPECT_EQ(r.is_whql, true);
    EXPECT_EQ(r.other, (json{{"size", 12}, {"vendor", nullptr}}));
    EXPECT_EQ(r.to_json(), entry);
}

TEST(UpdateRecord, MissingAndNullMembersAreAbsentButSurviveTheRoundTrip) {
    struct Case {
        json entry;
        std::string target_id;
        std::string name;
        bool silent_sent;
    };
    const std::vector<Case> cases{
        {json::object(), "", "Unknown Device", false},
        {{{"driver_id", "pkg"}}, "pkg", "Unknown Device", false},
        {{{"device_id", ""}, {"driver_id", "pkg"}}, "pkg", "Unknown Device", false},
        {{{"device_id", nullptr}, {"driver_id", "pkg"}, {"device_name", nullptr}}, "pkg", "Unknown Device", false},
        {{{"device_id", "PCI\\A"}, {"driver_id", "pkg"}, {"device_name", ""}}, "PCI\\A", "", false},
        {{{"silent_install_cmd", nullptr}, {"reboot_required", nullptr}}, "", "Unknown Device", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        const UpdateRecordParse parsed = parse_update_record(c.entry);
        ASSERT_TRUE(parsed.record) << parsed.refused;
        EXPECT_EQ(parsed.record->target_id(), c.target_id);
        EXPECT_EQ(parsed.record->name_or("Unknown Device"), c.name);
        EXPECT_FALSE(parsed.record->needs_reboot());
        EXPECT_EQ(parsed.record->silent_install_cmd.has_value(), c.silent_sent);
        EXPECT_EQ(parsed.record->to_json(), c.entry);
    }
}

TEST(UpdateRecord, WrongTypesAreRefusedWithTheMemberNamed) {
    const std::vector<std::pair<json, std::string>> cases{
        {json::array(), "the entry is not an object"},
        {json("Wi-Fi"), "the entry is not an object"},
        {json(nullptr), "the entry is not an object"},
        {{{"device_name", 5}}, "'device_name' is not text"},
        {{{"driver_id", 17}}, "'driver_id' is not text"},
        {{{"sha256", json::array()}}, "'sha256' is not text"},
        {{{"latest_version", 2.0}}, "'latest_version' is not text"},
        {{{"download_url", json::object()}}, "'download_url' is not text"},
        {{{"silent_install_cmd", json::array({"/S"})}}, "'silent_install_cmd' is neither text nor null"},
        {{{"reboot_required", "true"}}, "'reboot_required' is not true or false"},
        {{{"reboot_required", 1}}, "'reboot_required' is not true or false"},
        {{{"is_whql", "yes"}}, "'is_whql' is not true or false"},
        {{{"affected_devices", "Wi-Fi"}}, "'affected_devices' is not a list"},
        {{{"affected_device_ids", {"PCI\\A", 3}}},
         "'affected_device_ids' holds an entry that is neither text nor null"},
    };
    for (const auto& [entry, why] : cases) {
        SCOPED_TRACE(entry.dump());
        const UpdateRecordParse parsed = parse_update_record(entry);
        EXPECT_FALSE(parsed.record);
        EXPECT_EQ(parsed.refused, why);
    }
}

TEST(UpdateRecord, ListParseNamesTheFirstEntryRefused) {
    EXPECT_EQ(parse_update_records(json::array({{{"device_name", "A"}}, {{"device_name", "B"}}})).size(), 2u);
    EXPECT_TRUE(parse_update_records(json::array()).empty());
    try {
        parse_update_records(json::array({{{"device_name", "A"}}, {{"sha256", 1}}, {{"sha256", 2}}}));
        FAIL() << "a refused entry went through";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "update entry 2 refused: 'sha256' is not text");
    }
    EXPECT_THROW(parse_update_records(json::object()), std::invalid_argument);
}

// The entries the reference backend answers today, and the same entries as
// the store keeps them with the scan, come back from the record unchanged.
TEST(UpdateRecord, BackendAnswerAndStoredScanRoundTrip) {
    test::UpdateParts parts([](const fs::path& work) {
        fs::create_directories(work);
        const fs::path file = work / "wifi.zip";
        test::write_zip(file, {{"Drivers/w.inf", "x"}});
        return test::CatalogueEntries{{json{{"driver_id", "wifi"},
                                            {"device_ids", {test::WIFI.device_id}},
                                            {"device_name", "Wi-Fi"},
                                            {"category", "Network"},
                                            {"latest_version", "99.1.0.0"},
                                            {"release_date", "2024-06-01"},
                                            {"is_whql", true},
                                            {"silent_install_cmd", ""},
                                            {"inf_name", "oem5.inf"}},
                                       file}};
    });
    const auto answer = parts.client.post(
        ApiPaths::UPDATE_CHECK_ENDPOINT,
        nlohmann::ordered_json{
            {"drivers", {{{"device_id", test::WIFI.device_id}, {"device_name", "Wi-Fi"}, {"driver_version", "1.0"}}}}});
    ASSERT_TRUE(answer.ok) << answer.body.dump();
    const json updates = answer.body["updates"];
    ASSERT_EQ(updates.size(), 1u);
    const auto records = parse_update_records(updates);
    EXPECT_EQ(records[0].target_id(), test::WIFI.device_id);
    EXPECT_EQ(records[0].latest_version, "99.1.0.0");
    EXPECT_EQ(records[0].is_whql, true);
    EXPECT_EQ(records[0].to_json(), updates[0]);

    const std::int64_t id = parts.store.insert_scan(R"({"drivers": []})", "success", updates.dump(4));
    const auto stored = parts.store.get_scan_data(id);
    ASSERT_TRUE(stored);
    const json stored_updates = stored->scan_response;
    const auto reread = parse_update_records(stored_updates);
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0], records[0]);
    EXPECT_EQ(reread[0].to_json().dump(), stored_updates[0].dump());
}

}  // namespace
}  // namespace quorvane
