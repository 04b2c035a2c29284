#include "pages/setting_pages/schedule_settings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "base/app_state.h"
#include "base/assets.h"
#include "base/dates.h"
#include "core/database/database.h"
#include "core/qt_text.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct TypeChoice {
    const char* text;
    const char* type;
};
constexpr TypeChoice TYPES[] = {
    {"Run Once", "once"}, {"Every Day", "daily"}, {"Every Week", "weekly"}, {"Never", "never"}};

// The day boxes in their order, with the record's day numbers (1 Sunday ... 7 Saturday).
constexpr std::pair<const char*, int> DAYS[] = {{"Monday", 2}, {"Tuesday", 3},  {"Wednesday", 4}, {"Thursday", 5},
                                                {"Friday", 6}, {"Saturday", 7}, {"Sunday", 1}};

// The record's one-line text: ", " between members and items, ": " after keys.
std::string record_text(const ordered_json& value) {
    if (value.is_object()) {
        std::string out = "{";
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ", ";
            out += json(it.key()).dump() + ": " + record_text(it.value());
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + record_text(value[i]);
        return out + "]";
    }
    return value.dump();
}

// "HH:mm:ss" or "HH:mm" as a time; an invalid time otherwise.
QTime record_time(const json& schedule) {
    const auto it = schedule.find("time");
    if (it == schedule.end() || !it->is_string()) return {};
    const QStringList parts = to_qstring(it->get<std::string>()).split(':');
    if (parts.size() != 2 && parts.size() != 3) return {};
    bool ok_h = false, ok_m = false, ok_s = true;
    const int h = parts[0].toInt(&ok_h), m = parts[1].toInt(&ok_m);
    const int s = parts.size() == 3 ? parts[2].toInt(&ok_s) : 0;
    if (!ok_h || !ok_m || !ok_s) return {};
    return QTime(h, m, s);
}

QDate record_date(const json& schedule) {
    const auto it = schedule.find("date");
    if (it == schedule.end() || !it->is_string()) return {};
    return QDate::fromString(to_qstring(it->get<std::string>()), "yyyy-MM-dd");
}

bool enabled_record(const json& schedule) {
    return schedule.is_object() && schedule.value("enabled", json(false)) == json(true);
}

}  // namespace

ScheduleSettings::ScheduleSettings(Database* database_, QWidget* parent)
    : QWidget(parent), database(database_), scheduler_(database_) {
    setObjectName("SettingsContent");
    // One sheet for the tab, set before any child exists: each child is
    // polished once where it is built instead of once per sheet it joins.
    setStyleSheet(styles::schedule_tab_style());
    setAttribute(Qt::WA_StyledBackground, true);
    _build_ui();
    load_settings();
}

ScheduleCard ScheduleSettings::create_card(const QString& title_text, QBoxLayout* column) {
    ScheduleCard card;
    card.frame = new QFrame(this);
    card.frame->setObjectName("CardFrame");
    column->addWidget(card.frame);
    auto* layout = new QVBoxLayout(card.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!title_text.isEmpty()) {
        auto* header = new QLabel(title_text, card.frame);
        header->setObjectName("ScheduleCardHeader");
        layout->addWidget(header);
    }
    card.content = new QWidget(card.frame);
    card.content->setObjectName("ScheduleCardContent");
    layout->addWidget(card.content);
    return card;
}

void ScheduleSettings::_build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(30, 20, 30, 20);
    root->setSpacing(10);
    root->setAlignment(Qt::AlignTop);

    auto* header = new QWidget(this);
    header->setObjectName("ScheduleHeading");
    root->addWidget(header);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(4);
    auto* title = new QLabel("Scheduler", header);
    title->setObjectName("ScheduleTitle");
    title->setFont(QFont("Segoe UI", 16, QFont::Bold));
    auto* description = new QLabel("Set schedule for automatic scan.", header);
    description->setObjectName("ScheduleDescription");
    description->setWordWrap(true);
    description->setFont(QFont("Segoe UI", 10));
    header_layout->addWidget(title);
    header_layout->addWidget(description);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(20);
    root->addLayout(columns);
    auto* left = new QVBoxLayout();
    left->setSpacing(15);
    columns->addLayout(left);
    auto* right = new QVBoxLayout();
    right->setSpacing(10);
    columns->addLayout(right);

    type_frame = create_card("Schedule Type", left);
    auto* type_layout = new QVBoxLayout(type_frame.content);
    type_layout->setContentsMargins(20, 10, 10, 18);
    type_layout->setSpacing(10);
    type_group = new QButtonGroup(this);
    type_group->setExclusive(true);
    QRadioButton** radios[] = {&radio_once, &radio_daily, &radio_weekly, &radio_never};
    for (std::size_t i = 0; i < std::size(TYPES); ++i) {
        *radios[i] = new QRadioButton(TYPES[i].text, type_frame.content);
        type_layout->addWidget(*radios[i]);
    }
    radio_never->setChecked(true);
    for (QRadioButton** radio : radios) type_group->addButton(*radio);

    next_run_frame = create_card("Scheduled Run", left);
    auto* run_layout = new QHBoxLayout(next_run_frame.content);
    run_layout->setContentsMargins(15, 18, 10, 10);
    run_layout->setSpacing(10);
    clock_label = new QLabel(next_run_frame.content);
    clock_label->setFixedSize(20, 20);
    const QPixmap clock(to_qstring(assets::CLOCK_WHITE));
    if (!clock.isNull()) clock_label->setPixmap(clock.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    next_run_label = new QLabel(next_run_frame.content);
    next_run_label->setObjectName("ScheduleNextRun");
    next_run_label->setTextFormat(Qt::RichText);
    run_layout->addWidget(clock_label);
    run_layout->addWidget(next_run_label);
    run_layout->addStretch();

    days_frame = create_card("Select Day(s)", right);
    auto* days_grid = new QGridLayout(days_frame.content);
    days_grid->setContentsMargins(20, 10, 10, 10);
    days_grid->setSpacing(10);
    for (std::size_t i = 0; i < std::size(DAYS); ++i) {
        auto* box = new QCheckBox(DAYS[i].first, days_frame.content);
        days_grid->addWidget(box, static_cast<int>(i % 4), static_cast<int>(i / 4));
        day_checkboxes.emplace_back(DAYS[i].first, box);
    }

    dt_frame = create_card("Select Date and Time", right);
    auto* dt_layout = new QHBoxLayout(dt_frame.content);
    dt_layout->setContentsMargins(20, 10, 10, 10);
    dt_layout->setSpacing(10);
    auto* date_label = new QLabel("Start date:", dt_frame.content);
    auto* time_label = new QLabel("Start time:", dt_frame.content);
    for (QLabel* label : {date_label, time_label}) label->setObjectName("ScheduleFieldLabel");
    date_edit = new QDateEdit(QDate::currentDate(), dt_frame.content);
    date_edit->setCalendarPopup(true);
    time_edit = new QTimeEdit(QTime::currentTime(), dt_frame.content);
    for (QWidget* editor : std::initializer_list<QWidget*>{date_edit, time_edit}) editor->setFixedSize(150, 32);
    // The time editor keeps the edit sheet; the date editor's state sheet
    // (set below with its state) replaces it at once, so it never carries it.
    time_edit->setStyleSheet(styles::get_edit_style());
    dt_layout->addWidget(date_label);
    dt_layout->addWidget(date_edit);
    dt_layout->addWidget(time_label);
    dt_layout->addWidget(time_edit);
    dt_layout->addStretch();

    root->addStretch();

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(0, 10, 0, 0);
    root->addLayout(footer);
    footer->addStretch();
    apply_btn = new QPushButton("Save Settings", this);
    apply_btn->setMinimumSize(112, 34);
    apply_btn->setFont(QFont("Segoe UI", 9));
    apply_btn->setCursor(Qt::PointingHandCursor);
    footer->addWidget(apply_btn);

    connect(type_group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool) { _update_ui_states(); });
    connect(apply_btn, &QPushButton::clicked, this, &ScheduleSettings::save_settings);
    _update_ui_states();
}

QString ScheduleSettings::checked_type_text() const {
    QAbstractButton* checked = type_group->checkedButton();
    return checked ? checked->text() : QString();
}

void ScheduleSettings::_update_ui_states() {
    const QString type = checked_type_text();
    for (const auto& [name, box] : day_checkboxes) box->setEnabled(type == "Every Week");
    const bool timed = type != "Never";
    date_edit->setEnabled(timed);
    time_edit->setEnabled(timed);
    styles::update_date_edit_icon(date_edit, timed);
}

std::optional<ordered_json> ScheduleSettings::collect_form_data() {
    const QString text = checked_type_text();
    std::string type = "never";
    for (const auto& choice : TYPES)
        if (text == choice.text) type = choice.type;
    ordered_json record;
    record["enabled"] = type != "never";
    record["type"] = type;
    if (type == "never") return record;
    record["time"] = time_edit->time().toString("HH:mm:00").toStdString();
    if (type == "weekly") {
        ordered_json days = ordered_json::array();
        for (std::size_t i = 0; i < day_checkboxes.size(); ++i)
            if (day_checkboxes[i].second->isChecked()) days.push_back(DAYS[i].second);
        if (days.empty()) {
            AppMessageBox::error("Invalid Schedule", "Please select at least one day.", this);
            return std::nullopt;
        }
        record["days"] = days;
    }
    if (type == "once") record["date"] = date_edit->date().toString("yyyy-MM-dd").toStdString();
    return record;
}

bool ScheduleSettings::update_windows_scheduler(const json& schedule) {
    return scheduler_.update_windows_scheduler(schedule);
}

void ScheduleSettings::save_settings() {
    const auto record = collect_form_data();
    if (!record) return;
    try {
        if (!database) throw std::runtime_error("no store");
        database->set_setting(AppDbSettings::SCHEDULE_RUN, record_text(*record));
    } catch (const std::exception& e) {
        AppMessageBox::error("Error", "The schedule could not be saved: " + to_qstring(e.what()), this);
        return;
    }
    const json schedule = json::parse(record->dump());
    const bool task_updated = update_windows_scheduler(schedule);
    set_next_run_text(calculate_next_run(schedule).first, "Next");
    if (!task_updated) {
        AppMessageBox::error("Scheduler Error",
                             "The schedule was saved, but the scheduled scan task could not be updated: " +
                                 to_qstring(scheduler_.last_error()),
                             this);
        return;
    }
    AppMessageBox::success("Success", "Scheduler settings saved successfully.", this);
}

void ScheduleSettings::load_settings() {
    auto show_never = [this](const QString& run_text) {
        radio_never->setChecked(true);
        _update_ui_states();
        update_next_run_label(run_text, false);
    };
    std::optional<std::string> stored;
    try {
        if (database) stored = database->get_setting(AppDbSettings::SCHEDULE_RUN);
    } catch (const std::exception&) {
        stored.reset();
    }
    if (!stored || stored->empty()) return show_never("");
    const json schedule = json::parse(*stored, nullptr, false);
    if (schedule.is_discarded() || !schedule.is_object()) return show_never("");
    if (!enabled_record(schedule)) return show_never("Not Scheduled");

    const std::string type = schedule.value("type", json()).is_string() ? schedule["type"].get<std::string>() : "";
    if (type == "once") radio_once->setChecked(true);
    else if (type == "daily")
        radio_daily->setChecked(true);
    else if (type == "weekly")
        radio_weekly->setChecked(true);
    // The editors show the stored schedule.
    if (const QTime time = record_time(schedule); time.isValid()) time_edit->setTime(time);
    if (const QDate date = record_date(schedule); type == "once" && date.isValid()) date_edit->setDate(date);
    if (type == "weekly") {
        for (const auto& [name, box] : day_checkboxes) box->setChecked(false);
        const json days = schedule.value("days", json::array());
        for (const auto& day : days.is_array() ? days : json::array()) {
            for (std::size_t i = 0; i < std::size(DAYS); ++i)
                if (day.is_number_integer() && day.get<int>() == DAYS[i].second)
                    day_checkboxes[i].second->setChecked(true);
        }
    }
    _update_ui_states();
    const auto [run, valid] = calculate_next_run(schedule);
    update_next_run_label(run, valid);
}

std::pair<QString, bool> ScheduleSettings::calculate_next_run(const json& schedule, const QDateTime& now) {
    if (!enabled_record(schedule)) return {"Not Scheduled", false};
    const QTime time = record_time(schedule);
    if (!time.isValid()) return {"", false};
    const std::string type = schedule.value("type", json()).is_string() ? schedule["type"].get<std::string>() : "";
    const QDateTime today_run(now.date(), time);
    QDateTime run;
    bool valid = true;
    if (type == "once") {
        const QDate date = record_date(schedule);
        if (!date.isValid()) return {"", false};
        run = QDateTime(date, QTime(time.hour(), time.minute()));
        valid = run >= now;
    } else if (type == "daily") {
        run = today_run <= now ? today_run.addDays(1) : today_run;
    } else if (type == "weekly") {
        std::vector<int> days;
        const json listed = schedule.value("days", json::array());
        for (const auto& day : listed.is_array() ? listed : json::array())
            if (day.is_number_integer()) days.push_back(day.get<int>());
        if (days.empty()) return {"", false};
        std::sort(days.begin(), days.end());
        const int today = now.date().dayOfWeek() % 7 + 1;
        for (const int day : days) {
            QDateTime candidate = today_run.addDays(day - today);
            if (candidate <= now) candidate = candidate.addDays(7);
            if (!run.isValid() || candidate < run) run = candidate;
        }
    } else {
        return {"", false};
    }
    const QString plain = QLocale::c().toString(run, "yyyy-MM-dd hh:mm AP");
    return {to_qstring(formatDateTime(plain.toStdString(), true)), valid};
}

void ScheduleSettings::update_next_run_label(const QString& next_run, bool is_valid) {
    set_next_run_text(next_run, is_valid ? "Next" : "Last");
}

void ScheduleSettings::set_next_run_text(const QString& run_time, const QString& label) {
    const QString text = run_time.isEmpty() ? QString("Not Scheduled Yet") : run_time;
    next_run_label->setText(label.toHtmlEscaped() + " Scheduled Run: " + styles::next_run_time_html(text));
}

}  // namespace quorvane
