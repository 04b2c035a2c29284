#include "pages/setting_pages/general_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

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

void GeneralSettings::apply_styles() { setStyleSheet(styles::gen_setting_pg_style()); }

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
    auto* caption = new QLabel(QStringLiteral("Select Language"));
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #cbd5e1;"));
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

void GeneralSettings::load_settings() {
    if (!database_) return;
    const QSignalBlocker quiet(this);
    cb_startup->setChecked(database_->get_bool(AppDbSettings::LAUNCH_SYSTEM_STARTUP));
    cb_autoscan->setChecked(database_->get_bool(AppDbSettings::AUTO_SCAN_LAUNCH));
    cb_exit_close->setChecked(database_->get_bool(AppDbSettings::EXIT_ON_CLOSE));
    cb_telemetry->setChecked(database_->get_bool(AppDbSettings::SEND_TELEMETRY));
    const std::optional<std::string> language = database_->get_setting(AppDbSettings::LANGUAGE);
    if (language && !language->empty()) {
        const int index = lang_combo->findText(to_qstring(*language), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) lang_combo->setCurrentIndex(index);
    }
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
    AppMessageBox::success(QStringLiteral("Success"), QStringLiteral("General settings saved successfully."), this);
}

}  // namespace quorvane
