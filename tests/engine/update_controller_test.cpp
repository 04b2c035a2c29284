// The update controller's phases on the simulated tools and a real store.
#include <gtest/gtest.h>

#include "backup_test_zip.h"
#include "base/app_state.h"
#include "engine/install_order_resolver.h"
#include "engine/update_controller.h"
#include "update_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(UpdateNames, PathComponentsStayOneFolderName) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "Unknown"},       {"Intel: Wi-Fi/6", "Intel_ Wi-Fi_6"},
        {":/", "__"},          {"...", "_."},
        {"..", "_"},           {"a..b\\c", "a_b_c"},
        {"<>|?*\"", "______"}, {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(_sanitize_path_component(in), out) << in;
}

TEST(UpdateOrder, DownloadsStartByCategoryRankKeepingTies) {
    std::vector<json> records;
    for (const std::string c : {"Network", "Other", "Storage", "System Devices", "Audio inputs and outputs",
                                "Display Devices", "chipset", "Chipset"})
        records.push_back({{"category", c}});
    records.push_back(json{{"device_name", "no category"}});
    std::vector<std::string> order;
    for (const auto& r : InstallOrderResolver::sort_drivers(test::as_records(records)))
        order.push_back(r.category.value_or("-"));
    EXPECT_EQ(order, (std::vector<std::string>{"System Devices", "Chipset", "Storage", "Network", "Other",
                                               "Audio inputs and outputs", "Display Devices", "chipset", "-"}));
}

class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        sim.activate();
        env.set("TEMP", temp.path().string());
        store.set_setting("download_path", (folders / "Download").string());
        store.set_setting("backup_path", (folders / "Backup").string());
        AppState::CURRENT_SCAN_ID = 0;
    }
    void TearDown() override { AppState::CURRENT_SCAN_ID = 0; }

    std::unique_ptr<UpdateController> make(bool restore_point = false) {
        store.set_bool("restore_point_creation", restore_point);
        return std::make_unique<UpdateController>(&store, &client, log_cb);
    }
    UpdateProgress progress() {
        return {[this](const std::string& t) { current.push_back(t); }, [this](int p) { percent.push_back(p); },
                [this](int d, int t) { totals.emplace_back(d, t); }};
    }
    std::vector<fs::path> archives() const {
        std::vector<fs::path> out;
        if (fs::exists(folders / "Backup"))
            for (const auto& e : fs::directory_iterator(folders / "Backup")) out.push_back(e.path());
        return out;
    }
    bool logged(const std::string& level, const std::string& text) const {
        for (const auto& [l, m] : logs)
            if (l == level && m.find(text) != std::string::npos) return true;
        return false;
    }
    static UpdateRecord item(const test::SampleDevice& d, const std::string& inf,
                             const std::string& category = "Network") {
        json r{{"device_id", d.device_id}, {"device_name", d.name}, {"category", category}};
        if (!inf.empty()) r["inf_name"] = inf;
        return test::as_record(r);
    }

    test::SimRoot sim;
    test::TempDir home, folders, temp;
    test::ScopedEnv env;
    test::MemoryClientStore keys;
    APIClient client{"https://127.0.0.1:9/api/client", keys};
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "system.bin";
        return settings;
    }()};
    std::vector<std::pair<std::string, std::string>> logs;
    UpdateLogFn log_cb = [this](const std::string& m, const std::string& l) { logs.emplace_back(l, m); };
    std::vector<std::string> current;
    std::vector<int> percent;
    std::vector<std::pair<int, int>> totals;
};

TEST_F(Controller, BackupGroupsDriversByInfAndWritesOneArchive) {
    // The graphics record has no INF: the stored scan supplies it.
    const auto scan_id = store.insert_scan(
        json{{"drivers", {{{"device_id", test::GRAPHICS.device_id}, {"inf_name", "oem23.inf"}}, json::object()}}}
            .dump(),
        "success", "[]");
    AppState::CURRENT_SCAN_ID = static_cast<int>(scan_id);
    test::SampleDevice renamed = test::WIFI;
    renamed.name = "Wi-Fi: 6/AX";
    auto controller = make();
    ASSERT_TRUE(fs::is_directory(folders / "Download"));
    const bool ok = controller->backup_phase(
        {item(renamed, "oem58.inf"), item(test::GRAPHICS, ""), item(test::WIFI, "oem58.inf")}, progress());
    ASSERT_TRUE(ok);
    EXPECT_EQ(totals, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(current.front(), "Exporting: Wi-Fi: 6/AX");
    EXPECT_EQ(current.back(), "Compressing backup archive...");
    EXPECT_EQ(std::vector<int>(percent.begin(), percent.begin() + 5), (std::vector<int>{25, 100, 25, 100, 0}));
    EXPECT_EQ(percent.back(), 100);

    const auto found = archives();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].filename().string().starts_with("Backup-"));
    EXPECT_TRUE(logged("success", "Backup created: " + found[0].filename().string()));
    const auto names = test::zip_member_names(found[0]);
    EXPECT_EQ(names.back(), "metadata.json");
    const json meta = json::parse(test::zip_member_text(found[0], "metadata.json"));
    EXPECT_EQ(meta["number_of_drivers"], 3);
    EXPECT_FALSE(meta.contains("unique_inf_count"));
    EXPECT_EQ(meta["driver_mapping"]["Wi-Fi_ 6_AX/oem58.inf"], json({"Wi-Fi: 6/AX", test::WIFI.name}));
    EXPECT_EQ(meta["driver_mapping"][test::GRAPHICS.name + "/oem23.inf"], json({test::GRAPHICS.name}));
    bool exported = false;
    for (const auto& n : names) exported = exported || n.starts_with("Wi-Fi_ 6_AX_oem58.inf/");
    EXPECT_TRUE(exported);
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(Controller, BackupWithoutUsableInfsWritesNothing) {
    auto controller = make();
    const bool ok = controller->backup_phase(
        {item(test::WIFI, ""), item(test::GRAPHICS, "..\\..\\evil.inf"), item(test::WIFI, "/delete-driver")},
        progress());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(logged("warning", "Skipping " + test::WIFI.name + ": Missing INF mapping"));
    EXPECT_TRUE(logged("warning", "is not a published driver package name"));
    EXPECT_TRUE(logged("warning", "Backup aborted: No valid drivers found to export."));
    EXPECT_TRUE(archives().empty());
    EXPECT_TRUE(fs::is_empty(temp.path()));
    EXPECT_TRUE(sim.invocations().empty());
    EXPECT_TRUE(totals.empty());
}

TEST_F(Controller, FailedExportsStayOutOfTheArchive) {
    // oem77.inf is in no driver store of the simulated machine: its export fails.
    auto controller = make();
    ASSERT_TRUE(
        controller->backup_phase({item(test::WIFI, "oem58.inf"), item(test::GRAPHICS, "oem77.inf")}, progress()));
    EXPECT_TRUE(logged("warning", "Could not export " + test::GRAPHICS.name + " (oem77.inf): pnputil exit code "));
    const auto found = archives();
    ASSERT_EQ(found.size(), 1u);
    const json meta = json::parse(test::zip_member_text(found[0], "metadata.json"));
    EXPECT_EQ(meta["driver_mapping"].size(), 1u);
    EXPECT_TRUE(meta["driver_mapping"].contains(test::WIFI.name + "/oem58.inf"));
    for (const auto& n : test::zip_member_names(found[0])) EXPECT_FALSE(n.starts_with(test::GRAPHICS.name + "_")) << n;
    EXPECT_EQ(totals.back(), (std::pair<int, int>{3, 3}));

    // Nothing exported: no archive that claims a backup.
    fs::remove(found[0]);
    logs.clear();
    EXPECT_FALSE(controller->backup_phase({item(test::GRAPHICS, "oem77.inf")}, progress()));
    EXPECT_TRUE(logged("error", "Backup critical failure: No driver could be exported."));
    EXPECT_TRUE(archives().empty());
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(Controller, BackupFailureIsLoggedAndReported) {
    store.set_setting("backup_path", "");
    auto controller = make();
    EXPECT_FALSE(controller->backup_phase({item(test::WIFI, "oem58.inf")}, progress()));
    EXPECT_TRUE(logged("error", "Backup critical failure: "));
    const auto rows = store.fetch_pending_logs({"context"}, TABLE_SYSTEM_LOGS);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0][std::string_view("context")]), "UpdateController.backup_phase");
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(Controller, RestorePointComesFirstOnlyWhenTheSettingIsOn) {
    const fs::path inf = folders / "wifi.inf";
    test::write_file(inf, test::driver_inf_text(test::WIFI.hardware_id, "99.1.0.0"));
    const UpdateRecord record =
        test::as_record(test::package_record(inf, test::WIFI.device_id, test::WIFI.name, "99.1.0.0"));

    auto off = make(false);
    EXPECT_EQ(off->install_phase({{record, inf}}, progress()).installed.size(), 1u);
    EXPECT_EQ(std::count(current.begin(), current.end(), "Creating System Restore Point..."), 0);
    EXPECT_EQ(std::count(percent.begin(), percent.end(), 5), 0);

    current.clear();
    percent.clear();
    sim.set_knob("restore_point", {{"mode", "fail"}});
    auto on = make(true);
    EXPECT_EQ(on->install_phase({{record, inf}}, progress()).installed.size(), 1u);
    EXPECT_EQ(current.front(), "Creating System Restore Point...");
    EXPECT_EQ(percent.front(), 5);
    EXPECT_TRUE(logged("warning", "Could not create restore point. Proceeding with installation..."));
}

}  // namespace
}  // namespace quorvane
