/*
 * Checks listing, creating and removing restore points against the simulated tools, with the
 * process set to a fixed time zone. Tests write points into the simulated machine's JSON, call the
 * functions, and compare the returned records or read the machine's points back. A failed listing
 * gives an empty list and leaves a warning event in the store, whereas a removal returns a success
 * flag with the text for the user.
 */
#include "engine/restore_points.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "engine/restore_point_service.h"
#include "support/installed_program.h"
#include "support/scoped_env.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using nlohmann::json;

// The points the simulated tools keep, listed and removed through the stand-ins.
class RestorePoints : public ::testing::Test {
protected:
    // The variables are set through `env`, which restores them when the test ends. The call to
    // `tzset` is needed because `localtime_r` is not required to read TZ again by itself.
    RestorePoints() {
        for (const auto& [name, value] : sim.env()) env.set(name, value);
        // One hour ahead of UTC all year (the zone database's sign is reversed).
        env.set("TZ", "Etc/GMT-1");
        ::tzset();
    }

    // Replaces the list of points and leaves the rest of the machine as it was.
    void set_points(const json& points) {
        auto machine = sim.machine();
        machine["system_restore"]["points"] = points;
        sim.set_machine(machine);
    }
    json points() const { return sim.machine()["system_restore"]["points"]; }

    // Type and time are passed as json because the tools may report either one as a number or as
    // text.
    static json point(long long sequence, const std::string& description, const json& type, const json& time) {
        return {{"sequence_number", sequence}, {"description", description}, {"type", type}, {"creation_time", time}};
    }

    // Destroyed after `env`, so the process's zone follows TZ back.
    struct ZoneReset {
        ~ZoneReset() { ::tzset(); }
    } zone_reset;
    test::SimRoot sim;
    test::ScopedEnv env;
    test::TempDir home;
    // Reads `home` while being constructed, so it must stay declared after it.
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "system.bin";
        return settings;
    }()};
};

TEST_F(RestorePoints, ListsNewestFirstInLocalTimeWithTheirNamesAndTypes) {
    // 2025-03-02 13:07:12 UTC; the CIM text form passes as it is.
    set_points(json::array({point(3, "Scheduled Checkpoint", 7, 1740920832),
                            point(9, "Driver Update", "MODIFY_SETTINGS", 1740920832),
                            point(5, " Scheduled Checkpoint", 14, "20250101000000.000000-000"),
                            point(4, "scheduled checkpoint", "DEVICE_DRIVER_INSTALL", "20241231235959")}));
    const auto records = list_restore_points(&store);
    ASSERT_EQ(records.size(), 4u);
    std::vector<std::tuple<std::int64_t, std::string, std::string, std::string>> got;
    for (const auto& r : records) got.emplace_back(r.sequence, r.time, r.description, restore_point_type_text(r.type));
    // The order follows the sequence number and not the time: 9 and 3 were made at the same
    // moment. Each time moves one hour ahead, so 23:59:59 on 31 December shows as 12:59 AM on 1
    // January. Just the exact text "Scheduled Checkpoint" is renamed; a leading space or lower
    // case keeps it as it is. A numeric type without a name, here 14, is shown as its number.
    const decltype(got) expected{{9, "2025-03-02 02:07 PM", "Driver Update", "Modify Settings"},
                                 {5, "2025-01-01 01:00 AM", " Scheduled Checkpoint", "14"},
                                 {4, "2025-01-01 12:59 AM", "scheduled checkpoint", "Device Driver Install"},
                                 {3, "2025-03-02 02:07 PM", "Automatic Restore Point", "System"}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(test::system_events(store).empty());
}

TEST_F(RestorePoints, AFailedQueryOrOneBadTimeEmptiesTheWholeList) {
    // Each entry sets up one way for the listing to fail.
    const std::vector<std::pair<std::string, std::function<void()>>> breakages{
        {"bad time",
         [&] {
             // Point 2 is valid, yet it is dropped too: a single time that cannot be read empties
             // the whole list.
             set_points(json::array({point(2, "Fine", 12, 1740920832), point(1, "Bad", 12, "2025-03-02")}));
         }},
        {"unknown type", [&] { set_points(json::array({point(1, "Odd", "SOMETHING", 1740920832)})); }},
        {"failing service", [&] {
             set_points(json::array({point(1, "Fine", 12, 1740920832)}));
             sim.set_knob("wmi_restore_points", {{"mode", "fail"}, {"message", "0x80041010: Invalid class"}});
         }}};
    for (const auto& [name, apply] : breakages) {
        SCOPED_TRACE(name);
        apply();
        EXPECT_TRUE(list_restore_points(&store).empty());
        // The newest event belongs to the listing just made, since each pass of the loop adds one.
        const auto [level, message, context] = test::system_events(store).back();
        EXPECT_EQ(level, "WARNING");
        EXPECT_EQ(message.rfind("WMI Error: ", 0), 0u) << message;
        EXPECT_EQ(context, "Restore Point Loader");
    }
    // Three failures, three events: none was logged twice.
    EXPECT_EQ(test::system_events(store).size(), 3u);
}

TEST_F(RestorePoints, APointMadeBeforeAnUpdateIsListed) {
    set_points(json::array());
    // The service writes to the same simulated machine that the listing reads, so this covers both
    // ends together.
    ASSERT_TRUE(RestorePointService().create_restore_point("Quorvane Driver Update"));
    const auto records = list_restore_points(&store);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].description, "Quorvane Driver Update");
    EXPECT_EQ(restore_point_type_text(records[0].type), "Modify Settings");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    // The first ten characters are the date. The time of day is left out because the minute may
    // change between the two calls.
    EXPECT_EQ(records[0].time.substr(0, 10), day);
}

TEST_F(RestorePoints, RemovalGivesTheTextOfEachOutcome) {
    set_points(json::array({point(7, "Keep", 12, 1740920832), point(8, "Remove me", 12, 1740920832)}));
    EXPECT_EQ(delete_restore_point(8), std::make_pair(true, std::string("Success")));
    ASSERT_EQ(points().size(), 1u);
    EXPECT_EQ(points()[0]["sequence_number"], 7);
    // Removing the same point again gives 1168, the Windows code for an element that was not
    // found.
    EXPECT_EQ(delete_restore_point(8).second, "Windows Error: 1168") << "already gone";
    // Just the start of the text is compared, as the rest describes the underlying error.
    EXPECT_EQ(delete_restore_point(-1).second.rfind("System Error: ", 0), 0u);

    // Codes 5 and 1150 and a missing library have texts of their own; another code, such as 13, is
    // shown as its number.
    const std::vector<std::pair<json, std::string>> knobs{
        {{{"mode", "fail"}, {"exit_code", 5}}, "Access Denied: Please run as Administrator."},
        {{{"mode", "fail"}, {"exit_code", 1150}}, "System Restore is disabled or service is not responding."},
        {{{"mode", "fail"}, {"exit_code", 13}}, "Windows Error: 13"},
        {{{"mode", "no_library"}},
         "System Restore components (srclient.dll) are missing from this Windows installation."}};
    for (const auto& [knob, text] : knobs) {
        sim.set_knob("remove_restore_point", knob);
        EXPECT_EQ(delete_restore_point(7), std::make_pair(false, text)) << knob.dump();
        // Point 7 must survive each of the failed removals.
        EXPECT_EQ(points().size(), 1u);
    }
}

}  // namespace
}  // namespace quorvane
