/*
 * Checks how a driver's PnP class becomes a category and an icon, how a list is grouped by
 * category, and which drivers the backup and scan filters let through. The cases are tables of
 * hand-made drivers, so no machine is scanned. Matching is expected to be exact in letter case,
 * for class names as well as for device ID prefixes.
 */
#include <gtest/gtest.h>

#include "engine/driver_categorizer.h"
#include "engine/driver_filter.h"

namespace quorvane {
namespace {

Driver make(std::string name, std::string device_id, OptText pnp_class) {
    Driver d;
    d.name = std::move(name);
    d.device_id = std::move(device_id);
    d.pnp_class = std::move(pnp_class);
    return d;
}

TEST(DriverCategorizer, ClassesOutsideTheTableAreOther) {
    struct Case {
        OptText pnp_class;
        std::string category;
        std::string icon;
    };
    // The keys are matched as written: Net is Network, but net falls through to Other just like an
    // unknown or absent class.
    const std::vector<Case> cases = {
        {"Net", "Network", "mdi6.lan-connect"},
        {"Display", "Graphics", "mdi6.expansion-card-variant"},
        {"MEDIA", "Audio inputs and outputs", "mdi6.volume-high"},
        {"Volume", "Storage", "mdi6.harddisk"},
        {"System", "System Devices", "mdi6.desktop-tower"},
        {"net", "Other", "mdi6.desktop-classic"},
        {"Camera", "Other", "mdi6.desktop-classic"},
        {std::nullopt, "Other", "mdi6.desktop-classic"},
    };
    for (const auto& c : cases) {
        Driver d = make("x", "PCI\\1", c.pnp_class);
        DriverCategorizer::assign_category(d);
        EXPECT_EQ(d.category, c.category) << c.pnp_class.value_or("<null>");
        EXPECT_EQ(d.icon, c.icon) << c.pnp_class.value_or("<null>");
    }
    EXPECT_EQ(DriverCategorizer::get_category_icon("Other"), "mdi6.desktop-classic");
    EXPECT_EQ(DriverCategorizer::get_category_icon("No such category"), "mdi6.desktop-classic");
    // Other has no entry of its own, so its icon comes from the fallback that also serves unknown
    // categories.
    EXPECT_EQ(ICON_MAP.count("Other"), 0u);
    // Pins the table sizes, so adding or removing an entry means changing these numbers too.
    EXPECT_EQ(CATEGORY_MAP.size(), 21u);
    EXPECT_EQ(ICON_MAP.size(), 15u);
}

// The input alternates Net, Display, Net. Network comes first because it is seen first, and c
// joins a there without opening a second group.
TEST(DriverCategorizer, GroupsInFirstSeenOrderAndChangesRecordsInPlace) {
    std::vector<Driver> drivers = {make("a", "1", "Net"), make("b", "2", "Display"), make("c", "3", "Net")};
    const CategoryGroups groups = DriverCategorizer::categorize_list(drivers);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, "Network");
    ASSERT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(groups[0].second[0].name, "a");
    EXPECT_EQ(groups[0].second[1].name, "c");
    EXPECT_EQ(groups[1].first, "Graphics");
    // The caller's own record was changed, not just the copy in the group.
    EXPECT_EQ(drivers[1].category, "Graphics");
    std::vector<Driver> none;
    EXPECT_TRUE(DriverCategorizer::categorize_list(none).empty());
}

TEST(DriverFilter, BackupAndScanFilters) {
    struct Case {
        Driver driver;
        bool backup;
        bool scan;
    };
    const std::vector<Case> cases = {
        {make("Intel Ethernet", "PCI\\VEN_8086", "Net"), true, true},
        {make("Volume", "STORAGE\\VOLUME\\1", "Volume"), false, false},
        {make("Shadow copy", "STORAGE\\VOLUMESNAPSHOT\\1", "VolumeSnapshot"), false, false},
        {make("TPM", "ACPI\\MSFT0101", "SecurityDevices"), false, false},
        {make("Loopback", "ROOT\\NET\\0000", "Net"), false, true},
        {make("Loopback", "root\\net\\0000", "Net"), true, true},
        {make("", "PCI\\VEN_8086", "Net"), false, false},
        {make("No class", "PCI\\1", std::nullopt), true, true},
        {make("No id", "", "Net"), true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriverFilter::should_include(c.driver), c.backup) << c.driver.device_id;
        EXPECT_EQ(DriverFilter::scan_should_include(c.driver), c.scan) << c.driver.device_id;
        // No driver in the table is a target, whatever the other two filters say.
        EXPECT_FALSE(DriverFilter::scan_target_drivers(c.driver));
    }
}

}  // namespace
}  // namespace quorvane
