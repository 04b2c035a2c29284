#include "pages/setting_pages/general_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/app_dir.h"
#include "base/app_state.h"
#include "base/config.h"
#include "core/database/database.h"
#include "core/qt_text.h"
#include "pages/setting_pages/settings_form.h"
#include "platform/registry.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

std::string flag(const QCheckBox* box) { return box->isChecked() ? "1" : "0"; }

QCheckBox* check_box(const QString& text) {
    auto* box = new QCheckBox(text);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

}  // namespace

GeneralSettings::GeneralSettings(Database* database, QWidget* parent) : QWidget(parent), database_(database) {
    setObjectName(QStringLiteral("GeneralSettingsRoot"));
    setAttribute(Qt::WA_StyledBackground);
    apply_styles();
    build_ui();
    load_settings();
}

// Set before any child exists: each child is polished once where it is built.
void GeneralSettings::apply_styles() { setStyleSheet(styles::gen_setting_tab_style()); }

void GeneralSettings::build_ui() {
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(30, 20, 30, 20);
    main_layout->setSpacing(15);
    main_layout->setAlignment(Qt::AlignTop);
    main_layout->addLayout(settings_form::header(QStringLiteral("General Settings"),
                                                 QStringLiteral("Configure general and language settings.")));
    main_layout->addWidget(build_general_section());
    main_layout->addWidget(build_language_section());

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 10, 0, 0);
    footer->addStretch();
    apply_btn = settings_form::footer_button(QStringLiteral("Save Settings"), true);
    connect(apply_btn, &QPushButton::clicked, this, &GeneralSettings::save_settings);
    footer->addWidget(apply_btn);
    main_layout->addLayout(footer);
    main_layout->addStretch();
}

QWidget* GeneralSettings::build_general_section() {
    auto* content = new QVBoxLayout;
    content->setSpacing(1);
    cb_startup = check_box(QStringLiteral("Launch on System Startup"));
    cb_autoscan = check_box(QStringLiteral("Auto Scan on Launch"));
    cb_exit_close = check_box(QStringLiteral("Exit on close"));
    for (QCheckBox* box : {cb_startup, cb_autoscan, cb_exit_close}) content->addWidget(box);
    return settings_form::section_card(QStringLiteral("General Settings"), content);
}

QWidget* GeneralSettings::build_language_section() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);

    auto* language = new QHBoxLayout;
    auto* caption = kit::plain_label(QStringLiteral("Select Language"), {.name = "LanguageCaption"});
    lang_combo = new QComboBox;
    lang_combo->addItem(QStringLiteral("English"));
    lang_combo->setCursor(Qt::PointingHandCursor);
    language->addWidget(caption);
    language->addWidget(lang_combo);
    language->addStretch();

    auto* telemetry = new QHBoxLayout;
    cb_telemetry = check_box(QStringLiteral("Send crash reports data (No personal data is collected)"));
    telemetry->addWidget(cb_telemetry);
    telemetry->addStretch();

    layout->addWidget(settings_form::section_card(QStringLiteral("Language Settings"), language));
    layout->addWidget(settings_form::section_card(QStringLiteral("Telemetry Settings"), telemetry, 39));
    return row;
}

GeneralSettings::Values GeneralSettings::read_store() const {
    Values values;
    values.startup = database_->get_bool(AppDbSettings::LAUNCH_SYSTEM_STARTUP);
    values.autoscan = database_->get_bool(AppDbSettings::AUTO_SCAN_LAUNCH);
    values.exit_close = database_->get_bool(AppDbSettings::EXIT_ON_CLOSE);
    values.telemetry = database_->get_bool(AppDbSettings::SEND_TELEMETRY);
    // A stored language the combo does not hold shows as its first item.
    values.language = lang_combo->itemText(0);
    const std::optional<std::string> language = database_->get_setting(AppDbSettings::LANGUAGE);
    if (language && !language->empty()) {
        const int index = lang_combo->findText(to_qstring(*language), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) values.language = lang_combo->itemText(index);
    }
    return values;
}

GeneralSettings::Values GeneralSettings::shown() const {
    return {cb_startup->isChecked(), cb_autoscan->isChecked(), cb_exit_close->isChecked(), cb_telemetry->isChecked(),
            lang_combo->currentText()};
}

void GeneralSettings::show_values(const Values& values) {
    const QSignalBlocker quiet(this);
    cb_startup->setChecked(values.startup);
    cb_autoscan->setChecked(values.autoscan);
    cb_exit_close->setChecked(values.exit_close);
    cb_telemetry->setChecked(values.telemetry);
    lang_combo->setCurrentIndex(std::max(0, lang_combo->findText(values.language)));
}

void GeneralSettings::load_settings() {
    if (!database_) return;
    stored_ = read_store();
    show_values(stored_);
}

void GeneralSettings::refresh_from_store() {
    if (!database_) return;
    const Values now = read_store();
    Values show = shown();
    // A control follows the store only where the store changed and the user did not.
    const auto follow = [](auto& shown_value, const auto& before, const auto& after) {
        if (after != before && shown_value == before) shown_value = after;
    };
    follow(show.startup, stored_.startup, now.startup);
    follow(show.autoscan, stored_.autoscan, now.autoscan);
    follow(show.exit_close, stored_.exit_close, now.exit_close);
    follow(show.telemetry, stored_.telemetry, now.telemetry);
    follow(show.language, stored_.language, now.language);
    stored_ = now;
    if (show != shown()) show_values(show);
}

std::string GeneralSettings::start_command() { return "\"" + get_app_executable() + "\""; }

bool GeneralSettings::update_startup_entry(bool enabled, std::string* error) {
    auto key = platform::RegistryKey::open(platform::RegistryHive::CurrentUser, RUN_KEY,
                                           platform::RegistryAccess::AllAccess, error);
    if (!key) return false;
    return enabled ? key->set_string(Config::APP_NAME, start_command(), error)
                   : key->delete_value(Config::APP_NAME, error);
}

void GeneralSettings::save_settings() {
    if (!database_) return;
    const auto failed = [this](const std::string& why) {
        AppMessageBox::error(QStringLiteral("Settings Error"),
                             QStringLiteral("Failed to save settings.\n\n") + QString::fromStdString(why), this);
    };
    try {
        database_->set_setting(AppDbSettings::AUTO_SCAN_LAUNCH, flag(cb_autoscan));
        database_->set_setting(AppDbSettings::EXIT_ON_CLOSE, flag(cb_exit_close));
        database_->set_setting(AppDbSettings::SEND_TELEMETRY, flag(cb_telemetry));
        database_->set_setting(AppDbSettings::LANGUAGE, lang_combo->currentText().toStdString());
    } catch (const std::exception& e) {
        failed(e.what());
        return;
    }

    // The stored setting changes only with the entry, so the two never disagree.
    std::string error;
    if (!update_startup_entry(cb_startup->isChecked(), &error)) {
        spdlog::error("Failed to update registry startup settings: {}", error);
        AppMessageBox::error(QStringLiteral("Settings Error"),
                             QStringLiteral("Failed to update the system startup entry, so \"Launch on System "
                                            "Startup\" was left as it was. The other settings were saved.\n\n") +
                                 QString::fromStdString(error),
                             this);
        return;
    }
    try {
        database_->set_setting(AppDbSettings::LAUNCH_SYSTEM_STARTUP, flag(cb_startup));
    } catch (const std::exception& e) {
        failed(e.what());
        return;
    }
    stored_ = read_store();
    AppMessageBox::success(QStringLiteral("Success"), QStringLiteral("General settings saved successfully."), this);
}

}  // namespace quorvane
