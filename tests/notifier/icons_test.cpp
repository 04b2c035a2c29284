// The embedded icon table and the icon loader, in process on the stand-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "notifier/menu_items.h"
#include "notifier/tray_icons.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

// Points TEMP and the tray record into a folder of the test's own.
class EmbeddedIcons : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* t = std::getenv("TEMP")) old_temp = t;
        fs::create_directories(temp);
        ::setenv("TEMP", temp.c_str(), 1);
        ::setenv("QRVN_TRAY_RECORD", (dir / "tray.json").c_str(), 1);
    }
    void TearDown() override {
        if (old_temp) ::setenv("TEMP", old_temp->c_str(), 1);
        else
            ::unsetenv("TEMP");
        ::unsetenv("QRVN_TRAY_RECORD");
    }
    // The size a live icon was made at, from the stand-in's record.
    std::pair<int, int> loaded_size(platform::ui::HICON icon) const {
        const auto record = nlohmann::json::parse(read_file(dir / "tray.json"));
        for (const auto& i : record["icons"])
            if (i["handle"] == icon) return {i["width"], i["image_width"]};
        return {0, 0};
    }
    TempDir dir;
    fs::path temp = dir / "tmp";
    std::optional<std::string> old_temp;
};

TEST_F(EmbeddedIcons, EveryKeyGivesItsOwnHandleAtTheAskedSize) {
    LogCapture log;
    ASSERT_EQ(ICON_DATA.size(), 6u);
    const platform::ui::HICON tray = _load_menu_icon(APP_ICON_FILENAME, TRAY_ICON_SIZE);
    ASSERT_NE(tray, 0u);
    EXPECT_EQ(loaded_size(tray), std::make_pair(32, 128));
    for (const MenuItem& item : MENU_ITEMS) {
        const auto icon = _load_menu_icon(item.icon_file, ICON_SIZE);
        ASSERT_NE(icon, 0u) << item.icon_file;
        EXPECT_EQ(loaded_size(icon), std::make_pair(18, 24)) << item.icon_file;
        platform::ui::destroy_icon(icon);
    }
    // Nothing cached: a second load is a second handle, and outlives the first.
    const auto again = _load_menu_icon(APP_ICON_FILENAME, TRAY_ICON_SIZE);
    EXPECT_NE(again, tray);
    EXPECT_TRUE(platform::ui::destroy_icon(tray));
    EXPECT_EQ(loaded_size(again), std::make_pair(32, 128));
    platform::ui::destroy_icon(again);
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_EQ(log.text(), "");
}

TEST_F(EmbeddedIcons, FailuresGiveNoHandleLeaveNoFileAndLogWhy) {
    const IconTable table = {{"empty.ico", ""}, {"bad.ico", "aGk"}, {"text.ico", "aGVsbG8gd29ybGQ="}};
    const struct {
        std::string key;
        std::string logged;
    } cases[] = {
        {"missing.ico", "[error] No embedded icon data for missing.ico\n"},
        {"APP_ICON.ICO", "[error] No embedded icon data for APP_ICON.ICO\n"},
        {"empty.ico", "[error] No embedded icon data for empty.ico\n"},
        {"bad.ico", "[error] Failed to decode embedded icon bad.ico: Incorrect padding\n"},
        {"text.ico", ""},  // decodes, but is no icon: the system's refusal is not logged
    };
    for (const auto& c : cases) {
        LogCapture log;
        const IconTable& from = c.key == "APP_ICON.ICO" ? ICON_DATA : table;
        EXPECT_EQ(_load_menu_icon(c.key, ICON_SIZE, from), 0u) << c.key;
        EXPECT_EQ(log.text(), c.logged) << c.key;
        EXPECT_TRUE(fs::is_empty(temp)) << c.key;
    }

    // No usable temporary folder.
    ::setenv("TEMP", (dir / "no-such-folder").c_str(), 1);
    LogCapture log;
    EXPECT_EQ(_load_menu_icon(APP_ICON_FILENAME, TRAY_ICON_SIZE), 0u);
    EXPECT_NE(log.text().find("[error] Failed to load embedded icon: "), std::string::npos) << log.text();
}

TEST(Base64, DecodesStandardTextSkippingForeignCharacters) {
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", ""},
        {"aGk=", "hi"},
        {"aGVsbG8=", "hello"},
        {"a G\nk=", "hi"},
        {"aGk*=", "hi"},
        {"+/8=", "\xfb\xff"},
        {"aGk", std::nullopt},
        {"a=Gk", std::nullopt},
        {"aGk=aGk=", std::nullopt},
        {"a===", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
}

}  // namespace
