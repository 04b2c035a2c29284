/*
 * Checks the schedule form from three sides: the next-run calculation for a given clock, the
 * record text a save leaves in the store, and the trigger that reaches the simulated task
 * scheduler. The calculation is tested as a plain function over a table of schedules. The other
 * tests fill in a tab through its widgets, press its button, wait for the message box that ends
 * the save, and then read the store and the scheduler's file directly. Loading is tested by
 * building a tab on a store that already holds a record.
 */
#include "pages/setting_pages/schedule_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include "base/app_state.h"
#include "pages/settings_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::wait_until;

// The label holds rich text, so comparisons need the markup as well as the run. The word is "Next"
// or "Last", depending on the label a test expects.
QString label_text(const QString& word, const QString& run) {
    return word + " Scheduled Run: <span style='color:#2b7cff'>" + run + "</span>";
}

TEST(NextRun, FollowsTheScheduleFromNow) {
    // Friday 7 March 2025, 14:07:30.
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 7, 30));
    // The same minute without the seconds, for the boundary where the scheduled time equals the
    // clock. There a daily 14:07 run moves on to 8 March, while a one-time 14:07 run still counts
    // as valid on 7 March.
    const QDateTime exact(QDate(2025, 3, 7), QTime(14, 7, 0));
    struct Case {
        json schedule;
        QDateTime now;
        QString text;
        bool valid;
    };
    // The text and the flag are separate results: a one-time run that has passed keeps its date in
    // the text but is not valid, an incomplete or unknown schedule gives an empty text, and a
    // disabled one gives "Not Scheduled". Days count from Sunday as 1, so from Saturday 8 March at
    // noon, day 1 is the very next day, 9 March.
    const std::vector<Case> cases{
        {{{"enabled", true}, {"type", "daily"}, {"time", "14:07:00"}}, now, "08 March 2025, 02:07 PM", true},
        {{{"enabled", true}, {"type", "daily"}, {"time", "14:07:00"}}, exact, "08 March 2025, 02:07 PM", true},
        {{{"enabled", true}, {"type", "daily"}, {"time", "14:08:00"}}, now, "07 March 2025, 02:08 PM", true},
        {{{"enabled", true}, {"type", "daily"}, {"time", "00:15:00"}}, now, "08 March 2025, 12:15 AM", true},
        // Friday is day 6: ahead today, else a week on; Monday (2) is the earlier of the two.
        {{{"enabled", true}, {"type", "weekly"}, {"time", "21:05:00"}, {"days", {6}}},
         now,
         "07 March 2025, 09:05 PM",
         true},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", {6}}},
         now,
         "14 March 2025, 09:00 AM",
         true},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", {6, 2}}},
         now,
         "10 March 2025, 09:00 AM",
         true},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", {1}}},
         QDateTime(QDate(2025, 3, 8), QTime(12, 0)),
         "09 March 2025, 09:00 AM",
         true},
        {{{"enabled", true}, {"type", "once"}, {"time", "09:00:00"}, {"date", "2025-03-07"}},
         now,
         "07 March 2025, 09:00 AM",
         false},
        {{{"enabled", true}, {"type", "once"}, {"time", "14:07:00"}, {"date", "2025-03-07"}},
         exact,
         "07 March 2025, 02:07 PM",
         true},
        {{{"enabled", true}, {"type", "once"}, {"time", "09:00:00"}}, now, "", false},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", json::array()}}, now, "", false},
        {{{"enabled", true}, {"type", "daily"}}, now, "", false},
        {{{"enabled", true}, {"type", "hourly"}, {"time", "09:00:00"}}, now, "", false},
        {{{"enabled", false}, {"type", "never"}}, now, "Not Scheduled", false},
    };
    for (const auto& c : cases) {
        const auto [text, valid] = ScheduleSettings::calculate_next_run(c.schedule, c.now);
        EXPECT_EQ(text, c.text) << c.schedule.dump();
        EXPECT_EQ(valid, c.valid) << c.schedule.dump();
    }
}

// The machine and its store are a base class, so they are built before the box timer below and
// outlive it.
class ScheduleTab : public ::testing::Test, public test::SettingsMachine {
protected:
    std::optional<std::string> stored() { return store.get_setting(AppDbSettings::SCHEDULE_RUN); }
    // Only fills in the form; nothing is stored until save(). The day boxes are cleared first,
    // because a tab used for several cases would otherwise carry over the days of the previous
    // one.
    void choose(ScheduleSettings& tab, QRadioButton* radio, QTime time, std::initializer_list<const char*> days = {}) {
        radio->setChecked(true);
        tab.time_edit->setTime(time);
        for (const auto& [name, box] : tab.day_checkboxes) box->setChecked(false);
        for (const char* day : days)
            for (const auto& [name, box] : tab.day_checkboxes)
                if (name == day) box->setChecked(true);
    }
    // Saves and waits for the box that ends the save.
    void save(ScheduleSettings& tab) {
        // The list of boxes grows over the whole test, so a new box is recognised by the count
        // rising above its value before the click. Refusals and errors end the wait too, since
        // they also raise a box.
        const std::size_t before = boxes.seen.size();
        tab.apply_btn->click();
        ASSERT_TRUE(wait_until([&] { return boxes.seen.size() > before; }, 30000));
    }
    // Reads the scheduler's file anew on each call, so a test sees its present state. A missing
    // file, task list or task gives a null value, which is how a removed task is recognised.
    json task() const { return task_file().value("tasks", json::object()).value("\\Quorvane_AutoScan", json()); }

    test::BoxAnswers boxes;
};

TEST_F(ScheduleTab, TheFormIsStoredAsItsRecordText) {
    test::install_running_program(sim.root());
    ScheduleSettings tab(&store);
    struct Case {
        QRadioButton* radio;
        QTime time;
        std::vector<const char*> days;
        std::string text;
    };
    // The cases run in turn on one tab. Seconds are dropped (21:05:45 becomes 21:05:00), days
    // ticked under a daily or disabled schedule stay out of the record, and days are written from
    // Monday to Sunday whatever order they were ticked in, so Sunday's 1 comes last.
    const std::vector<Case> cases{
        {tab.radio_weekly,
         QTime(21, 5, 45),
         {"Monday", "Friday"},
         R"({"enabled": true, "type": "weekly", "time": "21:05:00", "days": [2, 6]})"},
        {tab.radio_weekly,
         QTime(9, 0),
         {"Sunday", "Saturday", "Friday", "Thursday", "Wednesday", "Tuesday", "Monday"},
         R"({"enabled": true, "type": "weekly", "time": "09:00:00", "days": [2, 3, 4, 5, 6, 7, 1]})"},
        {tab.radio_daily, QTime(14, 7, 45), {"Monday"}, R"({"enabled": true, "type": "daily", "time": "14:07:00"})"},
        {tab.radio_never, QTime(8, 0), {"Monday"}, R"({"enabled": false, "type": "never"})"},
    };
    for (const auto& c : cases) {
        choose(tab, c.radio, c.time);
        // The days are ticked here because choose() takes an initializer list, which a vector
        // cannot be passed as.
        for (const char* day : c.days)
            for (const auto& [name, box] : tab.day_checkboxes)
                if (name == day) box->setChecked(true);
        save(tab);
        EXPECT_EQ(stored(), c.text);
        EXPECT_EQ(boxes.seen.back().kind, "success") << c.text;
        EXPECT_EQ(boxes.seen.back().message, "Scheduler settings saved successfully.");
    }
    choose(tab, tab.radio_once, QTime(9, 0));
    tab.date_edit->setDate(QDate(2026, 3, 7));
    save(tab);
    EXPECT_EQ(stored(), R"({"enabled": true, "type": "once", "time": "09:00:00", "date": "2026-03-07"})");
    EXPECT_EQ(task()["Triggers"][0]["StartBoundary"], "2026-03-07T09:00:00");

    // A week without a day is refused and nothing changes.
    choose(tab, tab.radio_weekly, QTime(9, 0));
    save(tab);
    EXPECT_EQ(boxes.seen.back().kind, "error");
    EXPECT_EQ(boxes.seen.back().title, "Invalid Schedule");
    EXPECT_EQ(boxes.seen.back().message, "Please select at least one day.");
    EXPECT_EQ(stored(), R"({"enabled": true, "type": "once", "time": "09:00:00", "date": "2026-03-07"})");
}

TEST_F(ScheduleTab, AWeeklyScheduleReachesTheTaskAndComesBackInANewTab) {
    test::install_running_program(sim.root());
    {
        // This tab is gone before the next one is built, so what the second tab shows can only
        // come from the store.
        ScheduleSettings tab(&store);
        choose(tab, tab.radio_weekly, QTime(21, 5), {"Monday", "Friday"});
        save(tab);
        EXPECT_EQ(boxes.seen.back().kind, "success");
        EXPECT_TRUE(tab.next_run_label->text().startsWith("Next Scheduled Run: "))
            << tab.next_run_label->text().toStdString();
    }
    EXPECT_EQ(task()["Triggers"][0]["Type"], 3);
    // One bit per day, starting with Sunday at bit 0: Monday is 0x02 and Friday 0x20, together
    // 0x22.
    EXPECT_EQ(task()["Triggers"][0]["DaysOfWeek"], 0x22);
    EXPECT_EQ(task()["Actions"][0]["Arguments"], "--auto-scan");

    ScheduleSettings again(&store);
    EXPECT_TRUE(again.radio_weekly->isChecked());
    std::vector<QString> checked;
    for (const auto& [name, box] : again.day_checkboxes) {
        if (box->isChecked()) checked.push_back(name);
        EXPECT_TRUE(box->isEnabled());
    }
    EXPECT_EQ(checked, (std::vector<QString>{"Monday", "Friday"}));
    EXPECT_EQ(again.time_edit->time(), QTime(21, 5)) << "the editors show the stored schedule";
    const auto [run, valid] = ScheduleSettings::calculate_next_run(json::parse(*stored()));
    EXPECT_TRUE(valid);
    // This run is worked out without a fixed clock, so its date changes with the day of the test
    // and only the time can be compared.
    EXPECT_TRUE(run.endsWith(", 09:05 PM")) << run.toStdString();
    EXPECT_EQ(again.next_run_label->text(), label_text("Next", run));
}

TEST_F(ScheduleTab, AFailedTaskUpdateIsAnErrorAndTheRecordIsKept) {
    test::install_running_program(sim.root());
    ScheduleSettings tab(&store);
    choose(tab, tab.radio_daily, QTime(6, 0));
    save(tab);
    ASSERT_EQ(task()["Triggers"][0]["Type"], 2);

    // Denied only after a first save has succeeded, so there is a daily task that the failed
    // update must leave in place. The record is stored before the task is updated, so afterwards
    // the store says weekly while the task is still daily.
    set_scheduler_mode("denied");
    choose(tab, tab.radio_weekly, QTime(21, 5), {"Monday", "Friday"});
    save(tab);
    EXPECT_EQ(boxes.seen.back().kind, "error");
    EXPECT_EQ(boxes.seen.back().title, "Scheduler Error");
    EXPECT_EQ(boxes.seen.back().message,
              "The schedule was saved, but the scheduled scan task could not be updated: COM Error: 0x80070005 Access "
              "is denied.");
    EXPECT_EQ(stored(), R"({"enabled": true, "type": "weekly", "time": "21:05:00", "days": [2, 6]})");
    EXPECT_EQ(task()["Triggers"][0]["Type"], 2) << "the old task stays";
}

TEST_F(ScheduleTab, NeverRemovesTheTaskEvenWithoutAnInstallation) {
    test::install_running_program(sim.root());
    ScheduleSettings tab(&store);
    choose(tab, tab.radio_daily, QTime(6, 0));
    save(tab);
    // Makes sure a task exists, so that the null check below proves a removal.
    ASSERT_FALSE(task().is_null());
    platform::registry_delete_value(platform::RegistryHive::LocalMachine, test::uninstall_key(), "InstallLocation");

    choose(tab, tab.radio_never, QTime(6, 0));
    save(tab);
    EXPECT_EQ(boxes.seen.back().kind, "success");
    EXPECT_TRUE(task().is_null());
    // Right after a save the label says "Next" even with nothing scheduled; a tab that loads the
    // same record says "Last", as the loading test shows.
    EXPECT_EQ(tab.next_run_label->text(), label_text("Next", "Not Scheduled"));
    EXPECT_FALSE(tab.date_edit->isEnabled() || tab.time_edit->isEnabled());

    // Without an installation a schedule cannot be registered: an error, not the success box.
    choose(tab, tab.radio_daily, QTime(6, 0));
    save(tab);
    EXPECT_EQ(boxes.seen.back().kind, "error");
    EXPECT_TRUE(boxes.seen.back().message.endsWith("Scheduler Aborted: Application EXE path not found in Registry."));
}

TEST_F(ScheduleTab, LoadsWhatIsStored) {
    struct Case {
        std::optional<std::string> text;
        // A pointer to member, because each case builds its own tab and the button does not exist
        // yet when the table is written.
        QRadioButton* ScheduleSettings::*radio;
        QString label;
    };
    // The case without a record has to come first, since the store is shared and keeps the text of
    // each later case. An unknown type falls back to the "never" button, whereas a weekly record
    // without days keeps its weekly button and only the label says that nothing is scheduled.
    const std::vector<Case> cases{
        {std::nullopt, &ScheduleSettings::radio_never, label_text("Last", "Not Scheduled Yet")},
        {"", &ScheduleSettings::radio_never, label_text("Last", "Not Scheduled Yet")},
        {"not json", &ScheduleSettings::radio_never, label_text("Last", "Not Scheduled Yet")},
        {"[1, 2]", &ScheduleSettings::radio_never, label_text("Last", "Not Scheduled Yet")},
        {R"({"enabled": false, "type": "never"})", &ScheduleSettings::radio_never, label_text("Last", "Not Scheduled")},
        {R"({"enabled": true, "type": "hourly", "time": "10:00:00"})", &ScheduleSettings::radio_never,
         label_text("Last", "Not Scheduled Yet")},
        {R"({"enabled": true, "type": "once", "time": "09:00:00", "date": "2025-03-07"})",
         &ScheduleSettings::radio_once, label_text("Last", "07 March 2025, 09:00 AM")},
        {R"({"enabled": true, "type": "weekly", "time": "09:00:00"})", &ScheduleSettings::radio_weekly,
         label_text("Last", "Not Scheduled Yet")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>"));
        // Stored before the tab is built, because the checks below rely on what the constructor
        // loads.
        if (c.text) store.set_setting(AppDbSettings::SCHEDULE_RUN, *c.text);
        ScheduleSettings tab(&store);
        EXPECT_TRUE((tab.*c.radio)->isChecked());
        EXPECT_EQ(tab.next_run_label->text(), c.label);
        const bool never = c.radio == &ScheduleSettings::radio_never;
        EXPECT_EQ(tab.time_edit->isEnabled(), !never);
        if (c.radio == &ScheduleSettings::radio_once) {
            EXPECT_EQ(tab.date_edit->date(), QDate(2025, 3, 7));
            EXPECT_EQ(tab.time_edit->time(), QTime(9, 0));
        }
    }
}

}  // namespace
}  // namespace quorvane
