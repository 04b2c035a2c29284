/*
 * Checks how scanned devices and the backend's update records are joined into the rows of the
 * driver list. Each test builds both sides as JSON, passes the updates through
 * parse_update_records and hands the result with the scan to combine_driver_rows. The scan decides
 * which rows exist and in what order, while an update only changes a row that is already there.
 * Dates that cannot be read come back as warnings beside the rows.
 */
#include "pages/driver_rows.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using nlohmann::json;

// The first of the two hardware ids is derived from the device id, so a test can tell that a row
// took the first one and from the right device.
json scanned(const std::string& id, const std::string& name = "Device") {
    return {{"device_id", id},
            {"device_name", name},
            {"hardware_ids", {id + "-HW", "second"}},
            {"category", "Network"},
            {"provider", "Maker"},
            {"driver_version", "1.0"},
            {"driver_date", "01-02-2020"}};
}

// The current version 0.9 differs from the scanned 1.0, which shows which side a row's installed
// version came from.
json update(const std::string& id, const std::string& latest, const std::string& release = "2024-03-15") {
    return {{"device_id", id}, {"current_version", "0.9"}, {"latest_version", latest}, {"release_date", release}};
}

TEST(DriverRows, JoinByDeviceIdIgnoringCaseKeepsTheScannedForm) {
    // Four records give one match: the first two name the same device in different case, the third
    // has an empty id and the last names a device that was not scanned. Only the two scanned
    // devices become rows.
    const auto updates = parse_update_records({update("pci\\dev_a", "2.0"), update("PCI\\DEV_A", "3.0", "2024-05-01"),
                                               update("", "9"), update("USB\\NOT_SCANNED", "5.0")});
    const auto out = combine_driver_rows(updates, {scanned("PCI\\Dev_A", "A"), scanned("PCI\\DEV_B", "B")});
    ASSERT_EQ(out.rows.size(), 2u);
    const json& a = out.rows[0];
    EXPECT_EQ(a["driver_id"], "PCI\\Dev_A");
    EXPECT_EQ(a["device_id"], "PCI\\Dev_A");
    EXPECT_EQ(a["hardware_id"], "PCI\\Dev_A-HW");
    EXPECT_EQ(a["update_status"], "outdated");
    EXPECT_EQ(a["installed_version"], "0.9") << "the backend's current version, not the local one";
    EXPECT_EQ(a["latest_version"], "3.0") << "the later of two entries for one id";
    // The backend's 2024-05-01 is turned round to day first; a scanned date already has that form
    // and is kept, as row b shows.
    EXPECT_EQ(a["update_date"], "01-05-2024");
    EXPECT_EQ(a["publisher"], "Maker");
    EXPECT_EQ(a["status"], "active");
    const json& b = out.rows[1];
    EXPECT_EQ(b["update_status"], "upto_date");
    EXPECT_EQ(b["installed_version"], "1.0");
    EXPECT_EQ(b["latest_version"], "1.0");
    EXPECT_EQ(b["update_date"], "01-02-2020");
    EXPECT_TRUE(out.date_warnings.empty());
}

TEST(DriverRows, DuplicateDevicesAndOddFields) {
    json bare = scanned("ROOT\\BARE");
    bare.erase("hardware_ids");
    const auto out =
        combine_driver_rows(parse_update_records({update("ACPI\\CPU", "2.0"), update("PCI\\NO_DATE", "2.0", ""),
                                                  update("PCI\\BAD_DATE", "2.0", "15/03/2024")}),
                            {scanned("ACPI\\CPU", "Core"), scanned("ACPI\\CPU", "Core"), scanned("acpi\\cpu", "Core"),
                             scanned("PCI\\NO_DATE"), scanned("PCI\\BAD_DATE", "Odd"), bare});
    // The very same id twice is one row, the outdated one; an id that differs in case is a row of its own.
    ASSERT_EQ(out.rows.size(), 5u);
    EXPECT_EQ(out.rows[0]["driver_id"], "ACPI\\CPU");
    EXPECT_EQ(out.rows[0]["update_status"], "outdated");
    EXPECT_EQ(out.rows[1]["driver_id"], "acpi\\cpu");
    // Although the join ignores case, the single update marks just one of the two spellings.
    EXPECT_EQ(out.rows[1]["update_status"], "upto_date");
    // An empty release date leaves the field empty without a warning; the one warning counted
    // below comes from 15/03/2024.
    EXPECT_EQ(out.rows[2]["update_date"], "");
    EXPECT_EQ(out.rows[3]["update_date"], "") << "an unreadable date is left empty";
    EXPECT_EQ(out.rows[3]["latest_version"], "2.0") << "and the row is written all the same";
    ASSERT_EQ(out.date_warnings.size(), 1u);
    EXPECT_NE(out.date_warnings[0].find("15/03/2024"), std::string::npos);
    // The key has to exist with a null value, because operator[] on a const json object does not
    // add a missing key.
    EXPECT_TRUE(out.rows[4]["hardware_id"].is_null());
}

TEST(DriverRows, NothingScannedGivesNoRows) {
    // json::array keeps the single record inside a list; bare braces around one json value can be
    // taken as a plain copy of it.
    EXPECT_TRUE(combine_driver_rows(parse_update_records(json::array({update("A", "1")})), json::array()).rows.empty());
    // A null scan must count as an empty one.
    EXPECT_TRUE(combine_driver_rows({}, nullptr).rows.empty());
}

}  // namespace
}  // namespace quorvane
