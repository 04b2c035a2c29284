// The General, Drivers and About tabs over a real store and the simulated registry.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "app/window_fixture.h"
#include "base/app_state.h"
#include "pages/message_boxes.h"
#include "pages/page_store.h"
#include "pages/setting_pages/about_settings.h"
#include "pages/setting_pages/drivers_settings.h"
#include "pages/setting_pages/general_settings.h"
#include "pages/setting_pages/toggle_switch.h"
#include "platform/app_dir.h"
#include "platform/registry.h"
#include "support/log_capture.h"

namespace quorvane {
namespace {

using platform::RegistryHive;
using test::wait_until;

std::optional<std::string> run_value() {
    return platform::registry_get_value(RegistryHive::CurrentUser, GeneralSettings::RUN_KEY, "Quorvane");
}

class SettingsTabsTest : public ::testing::Test {
protected:
    std::optional<std::string> setting(const std::string& key) { return data.store->get_setting(key); }
    void fail_writes_of(const std::string& key) {
        data.store->connection().execute("CREATE TRIGGER refuse_" + key +
                                         " BEFORE INSERT ON system_settings WHEN NEW.key = '" + key +
                                         "' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }

    QApplication& app = test::qt_app();
    test::PageStore data;
    test::BoxRecorder answer;
};

// --- General

TEST_F(SettingsTabsTest, GeneralShowsTheStoredFlagsAndLanguage) {
    {
        GeneralSettings fresh(data.store.get());
        EXPECT_EQ(fresh.objectName(), "GeneralSettingsRoot");
        for (QCheckBox* box : {fresh.cb_startup, fresh.cb_autoscan, fresh.cb_exit_close, fresh.cb_telemetry})
            EXPECT_FALSE(box->isChecked()) << box->text().toStdString() << ": a fresh store has given no consent";
        EXPECT_EQ(fresh.lang_combo->currentText(), "English");
    }
    struct Case {
        const char* stored;
        bool ticked;
    };
    for (const Case& c : {Case{"1", true}, Case{" 1\t", true}, Case{"0", false}, Case{"true", false}, Case{"11", false},
                          Case{"", false}}) {
        for (const auto& key : {AppDbSettings::LAUNCH_SYSTEM_STARTUP, AppDbSettings::AUTO_SCAN_LAUNCH,
                                AppDbSettings::EXIT_ON_CLOSE, AppDbSettings::SEND_TELEMETRY})
            data.store->set_setting(key, std::string(c.stored));
        data.store->set_setting(AppDbSettings::LANGUAGE, std::string("english"));
        GeneralSettings tab(data.store.get());
        for (QCheckBox* box : {tab.cb_startup, tab.cb_autoscan, tab.cb_exit_close, tab.cb_telemetry})
            EXPECT_EQ(box->isChecked(), c.ticked) << '"' << c.stored << "\" " << box->text().toStdString();
        EXPECT_EQ(tab.lang_combo->currentText(), "English");
    }
}

TEST_F(SettingsTabsTest, GeneralSaveStoresEveryFlagAndKeepsTheStartupEntryInStep) {
    test::LogCapture logs;
    GeneralSettings tab(data.store.get());
    tab.cb_startup->setChecked(true);
    tab.cb_exit_close->setChecked(true);
    tab.cb_telemetry->setChecked(true);
    QTest::mouseClick(tab.apply_btn, Qt::LeftButton);
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(answer.boxes[0].type, "success");
    EXPECT_EQ(answer.boxes[0].title, "Success");
    EXPECT_EQ(answer.boxes[0].message, "General settings saved successfully.");
    EXPECT_EQ(setting(AppDbSettings::LAUNCH_SYSTEM_STARTUP), "1");
    EXPECT_EQ(setting(AppDbSettings::AUTO_SCAN_LAUNCH), "0");
    EXPECT_EQ(setting(AppDbSettings::EXIT_ON_CLOSE), "1");
    EXPECT_EQ(setting(AppDbSettings::SEND_TELEMETRY), "1");
    EXPECT_EQ(setting(AppDbSettings::LANGUAGE), "English");
    // The running program's own path, quoted, in the per-user Run key.
    EXPECT_EQ(run_value(), "\"" + get_app_executable() + "\"");
    EXPECT_FALSE(get_app_executable().empty());

    // Unticked: the value goes; a second save without one is no error either.
    tab.cb_startup->setChecked(false);
    for (int round = 0; round < 2; ++round) {
        tab.save_settings();
        EXPECT_FALSE(run_value());
        EXPECT_EQ(setting(AppDbSettings::LAUNCH_SYSTEM_STARTUP), "0");
    }
    ASSERT_EQ(answer.boxes.size(), 3u);
    EXPECT_EQ(answer.boxes[2].type, "success");
    EXPECT_FALSE(logs.contains("Failed to update registry"));
}

TEST_F(SettingsTabsTest, AStartupEntryThatCannotBeWrittenKeepsTheSettingAndSaysSo) {
    const std::string run = "HKEY_CURRENT_USER\\" + GeneralSettings::RUN_KEY;
    struct Case {
        const char* what;
        std::string registry;
        const char* reason;
    };
    const Case cases[] = {
        {"access denied",
         nlohmann::json{{"HKEY_CURRENT_USER", {{GeneralSettings::RUN_KEY, nlohmann::json::object()}}},
                        {"knobs", {{"access_denied", {run}}}}}
             .dump(),
         "Access is denied."},
        {"no Run key", R"({"HKEY_CURRENT_USER": {}})", "The system cannot find the file specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file(data.user.root / "registry.json", c.registry);
        data.store->set_setting(AppDbSettings::LAUNCH_SYSTEM_STARTUP, std::string("0"));
        test::LogCapture logs;
        GeneralSettings tab(data.store.get());
        tab.cb_startup->setChecked(true);
        tab.cb_autoscan->setChecked(true);
        answer.boxes.clear();
        tab.save_settings();
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_EQ(answer.boxes[0].type, "error") << "never the success box";
        EXPECT_EQ(answer.boxes[0].title, "Settings Error");
        EXPECT_TRUE(answer.boxes[0].message.endsWith(c.reason)) << answer.boxes[0].message.toStdString();
        EXPECT_EQ(setting(AppDbSettings::LAUNCH_SYSTEM_STARTUP), "0") << "the stored setting is left as it was";
        EXPECT_EQ(setting(AppDbSettings::AUTO_SCAN_LAUNCH), "1") << "the other settings are saved";
        EXPECT_TRUE(logs.contains(std::string("Failed to update registry startup settings: ") + c.reason));
        EXPECT_FALSE(run_value());
        EXPECT_EQ(test::read_file(data.user.root / "registry.json"), c.registry) << "opened, never created";
    }
}

TEST_F(SettingsTabsTest, AFailedStoreWriteOnSaveIsShownAndTouchesNoRegistry) {
    fail_writes_of(AppDbSettings::EXIT_ON_CLOSE);
    GeneralSettings tab(data.store.get());
    tab.cb_startup->setChecked(true);
    tab.cb_autoscan->setChecked(true);
    tab.save_settings();
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(answer.boxes[0].type, "error");
    EXPECT_EQ(answer.boxes[0].title, "Settings Error");
    EXPECT_TRUE(answer.boxes[0].message.startsWith("Failed to save settings.\n\n"));
    EXPECT_TRUE(answer.boxes[0].message.contains("disk full"));
    EXPECT_EQ(setting(AppDbSettings::AUTO_SCAN_LAUNCH), "1") << "a write before the failure stays";
    EXPECT_FALSE(setting(AppDbSettings::LAUNCH_SYSTEM_STARTUP));
    EXPECT_FALSE(run_value());
    EXPECT_EQ(data.store->connection().query("SELECT 1 FROM crash_logs").size(), 0u) << "no crash for one write";
}

// --- Drivers

TEST_F(SettingsTabsTest, DriversFieldsAndSwitchComeFromTheStoreAndSaveAsShown) {
    struct Case {
        const char* what;
        std::optional<std::string> download, backup, restore_point;
        bool on;
    };
    const Case cases[] = {
        {"set", "D:\\Drivers", "E:\\Backups", " 1 ", true},
        {"empty and absent", "", std::nullopt, "yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::PageStore fresh;
        for (const auto& [key, value] :
             {std::pair{AppDbSettings::DOWNLOAD_PATH, c.download}, std::pair{AppDbSettings::BACKUP_PATH, c.backup},
              std::pair{AppDbSettings::RESTORE_POINT_CREATION, c.restore_point}}) {
            fresh.store->connection().execute("DELETE FROM system_settings WHERE key = ?", {key});
            if (value) fresh.store->set_setting(key, *value);
        }
        DriversSettings tab(fresh.store.get());
        EXPECT_EQ(tab.download_input->text().toStdString(), c.download.value_or(""));
        EXPECT_EQ(tab.backup_input->text().toStdString(), c.backup.value_or(""));
        EXPECT_EQ(tab.download_input->placeholderText(), "Select download folder...");
        EXPECT_TRUE(tab.download_input->isReadOnly());
        EXPECT_EQ(tab.restore_toggle->isChecked(), c.on);
        answer.boxes.clear();
        tab.save_settings();
        ASSERT_EQ(answer.boxes.size(), 1u);
        EXPECT_EQ(answer.boxes[0].title, "Settings Saved");
        EXPECT_EQ(answer.boxes[0].message, "Your driver settings were successfully updated.");
        EXPECT_EQ(fresh.store->get_setting(AppDbSettings::DOWNLOAD_PATH), c.download.value_or(""));
        EXPECT_EQ(fresh.store->get_setting(AppDbSettings::BACKUP_PATH), c.backup.value_or(""));
        EXPECT_EQ(fresh.store->get_setting(AppDbSettings::RESTORE_POINT_CREATION), c.on ? "1" : "0");
    }
}

TEST_F(SettingsTabsTest, BrowseAsksTheChooserAndOnlyAPickedFolderChangesTheField) {
    DriversSettings tab(data.store.get());
    const QString before = tab.backup_input->text();
    std::vector<std::pair<QWidget*, QString>> asked;
    QString answer_folder;
    tab.set_folder_chooser([&](QWidget* parent, const QString& title) {
        asked.emplace_back(parent, title);
        return answer_folder;
    });
    QTest::mouseClick(tab.backup_browse, Qt::LeftButton);  // cancelled
    EXPECT_EQ(tab.backup_input->text(), before);
    answer_folder = "/media/usb/My Backups";
    QTest::mouseClick(tab.backup_browse, Qt::LeftButton);
    QTest::mouseClick(tab.download_browse, Qt::LeftButton);
    EXPECT_EQ(tab.backup_input->text(), answer_folder);
    EXPECT_EQ(tab.download_input->text(), answer_folder);
    const std::vector<std::pair<QWidget*, QString>> expected{
        {&tab, "Select Backup Folder"}, {&tab, "Select Backup Folder"}, {&tab, "Select Download Folder"}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(setting(AppDbSettings::BACKUP_PATH), before.toStdString()) << "nothing is stored before Save";
}

TEST_F(SettingsTabsTest, RestoreDefaultsFillsTheDefaultsAndTurnsTheSwitchOnWithoutStoring) {
    data.store->set_setting(AppDbSettings::DOWNLOAD_PATH, std::string("D:\\Elsewhere"));
    data.store->set_bool(AppDbSettings::RESTORE_POINT_CREATION, false);
    DriversSettings tab(data.store.get());
    ASSERT_FALSE(tab.restore_toggle->isChecked());
    QTest::mouseClick(tab.defaults_btn, Qt::LeftButton);
    EXPECT_EQ(tab.download_input->text().toStdString(), setting(AppDbSettings::DEFAULT_DOWNLOAD_PATH));
    EXPECT_EQ(tab.backup_input->text().toStdString(), setting(AppDbSettings::DEFAULT_BACKUP_PATH));
    EXPECT_TRUE(tab.restore_toggle->isChecked());
    EXPECT_EQ(tab.restore_toggle->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(tab.restore_toggle->animation()->endValue().toInt(), ToggleSwitch::ON_OFFSET);
    EXPECT_EQ(setting(AppDbSettings::DOWNLOAD_PATH), "D:\\Elsewhere");
    EXPECT_EQ(setting(AppDbSettings::RESTORE_POINT_CREATION), "0");
    EXPECT_TRUE(answer.boxes.empty());

    // Already on: no slide at all.
    ASSERT_TRUE(wait_until([&] { return tab.restore_toggle->getOffset() == ToggleSwitch::ON_OFFSET; }));
    tab.restore_defaults();
    EXPECT_EQ(tab.restore_toggle->animation()->state(), QAbstractAnimation::Stopped);
}

TEST_F(SettingsTabsTest, AFailedBackupFolderWriteKeepsTheLaterSettingsAndSaysWhy) {
    DriversSettings tab(data.store.get());
    tab.set_folder_chooser([](QWidget*, const QString& title) {
        return title.contains("Download") ? QString("/new/download") : QString("/new/backup");
    });
    tab.browse_download_folder();
    tab.browse_backup_folder();
    const auto backup_before = setting(AppDbSettings::BACKUP_PATH);
    tab.restore_toggle->setChecked(false);
    fail_writes_of(AppDbSettings::BACKUP_PATH);
    tab.save_settings();
    ASSERT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(answer.boxes[0].type, "error");
    EXPECT_EQ(answer.boxes[0].title, "Settings Error");
    EXPECT_TRUE(answer.boxes[0].message.startsWith("Failed to save settings.\n\n"));
    EXPECT_TRUE(answer.boxes[0].message.contains("disk full"));
    EXPECT_EQ(setting(AppDbSettings::DOWNLOAD_PATH), "/new/download");
    EXPECT_EQ(setting(AppDbSettings::BACKUP_PATH), backup_before);
    EXPECT_EQ(setting(AppDbSettings::RESTORE_POINT_CREATION), "1");
    EXPECT_EQ(tab.backup_input->text(), "/new/backup") << "the tab keeps what the user set";
}

// --- the switch

void send_double_click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // The sequence the platform delivers: press, release, press, double-click, release.
    QTest::mousePress(target, button, {}, at);
    QTest::mouseRelease(target, button, {}, at);
    QTest::mousePress(target, button, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), button, button, {});
    QApplication::sendEvent(target, &dbl);
    QTest::mouseRelease(target, button, {}, at);
}

TEST_F(SettingsTabsTest, TheSwitchFlipsOncePerLeftPressWhereverItLands) {
    DriversSettings tab(nullptr);
    ToggleSwitch* toggle = tab.restore_toggle;
    tab.show();
    ASSERT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->size(), QSize(45, 20));
    bool expected = false;
    for (const QPoint at : {QPoint(4, 10), QPoint(40, 10), QPoint(22, 2), QPoint(30, 18)}) {
        QTest::mousePress(toggle, Qt::LeftButton, {}, at);
        expected = !expected;
        EXPECT_EQ(toggle->isChecked(), expected) << "flipped at the press";
        QTest::mouseRelease(toggle, Qt::LeftButton, {}, at);
        EXPECT_EQ(toggle->isChecked(), expected) << "the release flips nothing";
    }
    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(toggle, other, {}, QPoint(20, 10));
        EXPECT_EQ(toggle->isChecked(), expected);
    }
    // The caption flips on a press of any button.
    for (Qt::MouseButton any : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(tab.restore_caption, any, {}, QPoint(5, 5));
        expected = !expected;
        EXPECT_EQ(toggle->isChecked(), expected);
    }
    // A double-click is two presses on the switch and on its caption: it ends where it began.
    for (QWidget* target : {static_cast<QWidget*>(toggle), static_cast<QWidget*>(tab.restore_caption)}) {
        int flips = 0;
        const auto c = QObject::connect(toggle, &QCheckBox::toggled, [&] { ++flips; });
        send_double_click(target, QPoint(10, 8));
        QObject::disconnect(c);
        EXPECT_EQ(flips, 2);
        EXPECT_EQ(toggle->isChecked(), expected);
    }
}

TEST_F(SettingsTabsTest, AFlipDuringASlideTurnsTheKnobBackFromWhereItIs) {
    test::qt_app();
    ToggleSwitch toggle;
    EXPECT_EQ(toggle.getOffset(), ToggleSwitch::OFF_OFFSET);
    toggle.setChecked(true);
    ASSERT_TRUE(wait_until([&] { return toggle.getOffset() > 8 && toggle.getOffset() < 24; }));
    const int mid = toggle.getOffset();
    toggle.setChecked(false);
    EXPECT_EQ(toggle.animation()->startValue().toInt(), mid);
    EXPECT_EQ(toggle.animation()->endValue().toInt(), ToggleSwitch::OFF_OFFSET);
    int highest = toggle.getOffset();
    ASSERT_TRUE(wait_until([&] {
        highest = std::max(highest, toggle.getOffset());
        return toggle.animation()->state() == QAbstractAnimation::Stopped;
    }));
    EXPECT_EQ(toggle.getOffset(), ToggleSwitch::OFF_OFFSET);
    EXPECT_LE(highest, mid + 1) << "no jump to the far end first";
}

TEST_F(SettingsTabsTest, TheSwitchPaintsItsTrackByStateAndItsKnobAtItsOffset) {
    ToggleSwitch toggle;
    for (bool on : {false, true}) {
        toggle.setChecked(on);
        toggle.animation()->stop();
        toggle.setOffset(on ? ToggleSwitch::ON_OFFSET : ToggleSwitch::OFF_OFFSET);
        const QImage image = toggle.grab().toImage();
        EXPECT_EQ(image.pixelColor(on ? 8 : 38, 10), QColor(on ? "#2b7cff" : "#3a3f55")) << on;
        EXPECT_EQ(image.pixelColor(toggle.getOffset() + 7, 9), QColor(Qt::white)) << on;
    }
}

// --- About

TEST_F(SettingsTabsTest, AboutShowsItsTextsAndOpensEachAddressThroughTheOpener) {
    AboutSettings tab;
    std::vector<std::string> opened;
    tab.set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return false;  // an address that cannot be opened changes nothing
    });
    tab.resize(960, 420);
    tab.show();
    EXPECT_EQ(tab.objectName(), "ContentArea");
    QStringList texts;
    for (QLabel* label : tab.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Quorvane"));
    EXPECT_TRUE(texts.contains("Current version: v1.0.0 (64-bit)"));
    EXPECT_TRUE(texts.contains("\u00A9 " + QString::number(QDate::currentDate().year()) +
                               " Halvenstrand. All rights reserved."));
    const auto frames = tab.findChildren<QFrame*>();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](QFrame* f) { return f->frameShape() == QFrame::HLine; }),
              3);

    const auto buttons = tab.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    QStringList order;
    for (QPushButton* b : {tab.eula_btn, tab.privacy_btn, tab.uninstall_btn}) {
        order << b->text();
        EXPECT_GE(b->height(), 35);
        EXPECT_EQ(b->objectName(), "MenuButton");
    }
    EXPECT_EQ(order, QStringList({"EULA", "Privacy Policy", "Uninstall Instructions"}));
    EXPECT_LT(tab.eula_btn->x(), tab.privacy_btn->x());
    EXPECT_LT(tab.privacy_btn->x(), tab.uninstall_btn->x());
    EXPECT_GT(tab.eula_btn->y(), tab.rights_label->y()) << "the buttons sit below the rights notice";

    for (QPushButton* b : {tab.privacy_btn, tab.privacy_btn, tab.eula_btn, tab.uninstall_btn})
        QTest::mouseClick(b, Qt::LeftButton);
    // The mail link, reached and started from the keyboard.
    tab.support_label->setFocus();
    QTest::keyClick(tab.support_label, Qt::Key_Tab);
    QTest::keyClick(tab.support_label, Qt::Key_Return);
    const std::vector<std::string> expected{WebLinks::PRIVACY_POLICY_LINK, WebLinks::PRIVACY_POLICY_LINK,
                                            WebLinks::EULA_LINK, WebLinks::UNINSTALL_INSTRUCTIONS_LINK,
                                            "mailto:" + WebLinks::SUPPORT_EMAIL};
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(tab.support_label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

}  // namespace
}  // namespace quorvane
