// The Cleaner as a user meets it, in the main window on a real X server: the intro,
// the measurement, the items with their sizes, a clean of two ticked items, and a
// quit in the middle of a clean. Everything lives in a simulated machine.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/system_cleaner.h"
#include "support/backend_fixture.h"
#include "support/fixed_host.h"
#include "support/screenshot_checks.h"
#include "support/simulated_user.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// Each test fills the simulated machine with files, lets the separate program cleaner_shot work on
// it through run(), and then judges the page's texts, the files left on disk and the pictures
// taken.
class CleanerEndToEnd : public ::testing::Test {
protected:
    std::map<std::string, std::string> env() const {
        // The child gets the host's variables, with HOME moved to the simulated profile and the
        // Windows folder names copied from this process. Those must be set here by then, so `user`
        // has to exist before this is called.
        std::map<std::string, std::string> vars = host.env();
        vars["HOME"] = user.profile.string();
        for (const char* name :
             {"QRVN_SIM_ROOT", "USERPROFILE", "APPDATA", "LOCALAPPDATA", "TEMP", "TMP", "SystemRoot"})
            vars[name] = std::getenv(name);
        return vars;
    }
    // The mode comes last in the arguments and picks the scenario: "clean" or "quit". The pictures
    // and page.json land in `out`.
    test::ChildResult run(const std::string& mode) {
        return test::run_screenshot_program(
            "cleaner_shot",
            {out.path().string(), (user.root / "store").string(), backend.client_base(), backend.ca_bundle(), mode},
            env());
    }
    // Only of use after a run() that has written page.json.
    nlohmann::json shown() const { return nlohmann::json::parse(read_file(out / "page.json")); }
    std::int64_t files_size(const fs::path& folder) const {
        std::int64_t total = 0;
        // is_regular_file() follows links, so links are left out explicitly; otherwise a linked
        // file would count with its target's size.
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && !e.is_symlink()) total += static_cast<std::int64_t>(e.file_size());
        return total;
    }

    // Made before the user's TEMP points into the simulated machine.
    test::TempDir outside;
    test::TempDir out;
    test::FixedHost host;
    test::BackendProcess backend;
    test::SimulatedUser user;
};

TEST_F(CleanerEndToEnd, TwoTickedItemsAreEmptiedAndNothingElse) {
    const fs::path chrome = user.localappdata / "Google" / "Chrome" / "User Data" / "Default" / "Cache";
    const fs::path firefox = user.appdata / "Mozilla" / "Firefox" / "Profiles";
    // All four browsers: the grid's third row must still leave the details card inside the page.
    const fs::path edge = user.localappdata / "Microsoft" / "Edge" / "User Data" / "Default" / "Cache";
    const fs::path opera = user.appdata / "Opera Software" / "Opera Stable" / "Cache";
    write_file(user.temp / "setup.log", std::string(3000, 't'));
    write_file(user.temp / "nested" / "deeper" / "x.tmp", std::string(5000, 'n'));
    write_file(user.temp / "readonly.tmp", std::string(700, 'r'));
    // A read-only file is measured but survives the clean, so its 700 bytes count in the sum that
    // can be freed and not in the sum freed.
    fs::permissions(user.temp / "readonly.tmp", fs::perms::owner_read);
    write_file(outside / "canary.txt", "outside");
    // A link out of the folder to be cleaned: following it would delete the canary, and measuring
    // through it would add the canary's 7 bytes to the total.
    fs::create_directory_symlink(outside.path(), user.temp / "link-out");
    write_file(user.windows / "Temp" / "w.tmp", std::string(2000, 'w'));
    write_file(user.windows / "Minidump" / "m.dmp", std::string(4000, 'm'));
    write_file(user.windows / "Logs" / "CBS" / "cbs.log", std::string(1500, 'l'));
    write_file(chrome / "data_1", std::string(6000, 'c'));
    write_file(firefox / "p.default" / "cache2" / "entries" / "e", std::string(2500, 'f'));
    write_file(edge / "data_0", std::string(1200, 'e'));
    write_file(opera / "o", std::string(800, 'o'));
    write_file(user.root / "$Recycle.Bin" / "S-1" / "$RAB.doc", std::string(9000, 'b'));
    write_file(user.drive('D') / "$Recycle.Bin" / "$RCD.zip", std::string(1024, 'd'));
    // The bins of both drives hold 10024 bytes and the temp folder gives up 8000, so 18024 are
    // freed. The total offered below is 36724, with the read-only file in it.
    const std::int64_t bins = 9000 + 1024, temp_gone = 3000 + 5000;
    const std::int64_t all = 3000 + 5000 + 700 + 2000 + 4000 + 1500 + 6000 + 1200 + 800 + 2500 + bins;

    const auto result = run("clean");
    // Stops here on failure, since the checks below need the page.json and the output of a
    // finished run.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto page = shown();
    // Expected texts use the program's own formatting, so these checks are about the sums and not
    // about how a size is written.
    const auto size = SystemCleaner::format_size;
    // The order counts as well as the texts. The user's own temp folder, 8700 bytes, appears under
    // Privacy Sweep, and the 2000 bytes of the Windows temp folder under Junk File Clean.
    EXPECT_EQ(page["items"], nlohmann::json::array({
                                 "Junk File Clean (" + size(2000) + ")",
                                 "Privacy Sweep (" + size(3000 + 5000 + 700) + ")",
                                 "Memory Dumps (" + size(4000) + ")",
                                 "Windows Logs (" + size(1500) + ")",
                                 "Recycle Bin (" + size(bins) + ")",
                                 "Google Chrome (" + size(6000) + ")",
                                 "Microsoft Edge (" + size(1200) + ")",
                                 "Opera (" + size(800) + ")",
                                 "Mozilla Firefox (" + size(2500) + ")",
                             }));
    EXPECT_EQ(page["result"], "Approx: " + size(all) + " can be freed");
    EXPECT_EQ(page["count_before_clean"], "2 Items Selected");
    EXPECT_EQ(page["freed"], "Freed: " + size(temp_gone + bins));
    EXPECT_EQ(page["cut"], nlohmann::json::array()) << page.dump(2);
    EXPECT_EQ(page["cut_done"], nlohmann::json::array()) << page.dump(2);

    // Only the two ticked items were emptied, their folders kept; the link went, not its target.
    EXPECT_TRUE(fs::is_directory(user.temp));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(user.temp)) left.push_back(e.path().filename());
    // Comparing the whole list shows that the nested folder and the link are gone too, not just
    // the log file.
    EXPECT_EQ(left, std::vector<std::string>{"readonly.tmp"});
    EXPECT_EQ(read_file(outside / "canary.txt"), "outside");
    EXPECT_TRUE(fs::is_directory(user.root / "$Recycle.Bin"));
    EXPECT_TRUE(fs::is_empty(user.root / "$Recycle.Bin"));
    EXPECT_TRUE(fs::is_empty(user.drive('D') / "$Recycle.Bin"));
    const auto calls = nlohmann::json::parse(read_file(user.root / "recycle_bin.log"));
    EXPECT_EQ(calls["flags"], 7);
    // Still all 7500 bytes: the three items kept under the Windows folder were measured but not
    // ticked. The browser checks below do the same for the caches.
    EXPECT_EQ(files_size(user.windows), 2000 + 4000 + 1500);
    EXPECT_EQ(files_size(chrome), 6000);
    EXPECT_EQ(files_size(firefox), 2500);
    EXPECT_EQ(files_size(edge), 1200);
    EXPECT_EQ(files_size(opera), 800);

    // What the user saw: the results in the page area of the themed 1100 x 640 window.
    const auto rects = test::parse_rects(result.out);
    EXPECT_EQ(test::layout_faults(result.out), std::vector<std::string>{});
    // Asserted by name first, because at() further down throws for a part that was not reported.
    for (const char* part : {"page", "ring", "grid_card", "details_row", "result_label", "item0", "item6", "item8"})
        ASSERT_TRUE(rects.count(part)) << part << " in:\n" << result.out;
    for (const char* png : {"results.png", "done.png"}) {
        test::keep_for_docs((out / png).string(), std::string("cleaner-") + png);
        std::vector<test::LookMask> masks;
        if (png == std::string("results.png"))
            masks.push_back({rects.at("ring"), "the ring's Start caption pulses with the wall clock"});
        test::expect_look((out / png).string(), "cleaner-" + fs::path(png).stem().string(), masks);
        QImage shot(QString::fromStdString((out / png).string()));
        ASSERT_FALSE(shot.isNull()) << png;
        // The rectangles are used as pixel positions in the picture, which holds only at exactly
        // this size.
        ASSERT_EQ(shot.size(), QSize(1100, 640)) << png;
        const QRect area = rects.at("page");
        EXPECT_EQ(shot.pixelColor(area.x() + 5, area.y() + area.height() / 2), QColor("#0f172a")) << png;
        for (const char* part : {"ring", "grid_card", "details_row", "item8"})
            EXPECT_TRUE(area.contains(rects.at(part))) << png << " " << part;
        // The details card's lower edge shows, with the page's ground below it.
        const QRect details = rects.at("details_row");
        // bottom() is the last row inside the card, so 3 rows further down must already be the
        // page's ground; a card running past the page's edge would fail here.
        EXPECT_EQ(shot.pixelColor(details.center().x(), details.bottom() + 3), QColor("#0f172a")) << png;
        // Counts pixels near the text's colour: more than 20 means that the text was really drawn,
        // not merely that its rectangle exists.
        EXPECT_GT(test::count_near(shot, rects.at("item0"), QColor("#cbd5e1"), 60), 20) << png << " item text";
        EXPECT_GT(test::count_near(shot, rects.at("result_label"), QColor("#10b981"), 50), 20) << png << " result text";
    }
}

// Closing the window while a clean runs stops it between the folder's entries:
// the program ends normally and every entry is either wholly there or wholly gone.
TEST_F(CleanerEndToEnd, QuitDuringACleanLeavesNoEntryHalfDeleted) {
    // 60 folders of 150 small files each, 9000 files in all. The folder is the unit that must go
    // completely or not at all.
    constexpr int kEntries = 60, kFiles = 150;
    for (int i = 0; i < kEntries; ++i)
        for (int j = 0; j < kFiles; ++j)
            write_file(user.windows / "Temp" / ("entry" + std::to_string(i)) / ("f" + std::to_string(j)), "0123456789");

    const auto result = run("quit");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    int whole = 0;
    for (int i = 0; i < kEntries; ++i) {
        const fs::path entry = user.windows / "Temp" / ("entry" + std::to_string(i));
        // An entry that is gone is fine; one that still exists must hold all 150 files, and 149
        // would mean the quit cut its deletion short.
        if (!fs::exists(entry)) continue;
        EXPECT_EQ(std::distance(fs::directory_iterator(entry), fs::directory_iterator()), kFiles) << entry;
        ++whole;
    }
    // Recorded but not checked, as how far the clean gets before the quit depends on timing: 0 and
    // 60 would both pass.
    RecordProperty("entries_left", whole);
}

}  // namespace
}  // namespace quorvane
