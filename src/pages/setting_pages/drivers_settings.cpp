#include "pages/setting_pages/drivers_settings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "base/app_state.h"
#include "core/database/database.h"
#include "core/qt_text.h"
#include "pages/setting_pages/settings_form.h"
#include "pages/setting_pages/toggle_switch.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QLabel* section_title(const QString& text) {
    return kit::plain_label(text,
                            {.name = "SettingsTitle", .font = QFont(QStringLiteral("Segoe UI"), 10, QFont::Bold)});
}

QString shown(const std::optional<std::string>& path) { return path ? to_qstring(*path) : QString(); }

}  // namespace

SwitchCaption::SwitchCaption(const QString& text, ToggleSwitch* toggle, QWidget* parent)
    : QLabel(text, parent), toggle_(toggle) {}

void SwitchCaption::mousePressEvent(QMouseEvent* event) {
    toggle_->setChecked(!toggle_->isChecked());
    event->accept();
}

// Each press of a double-click has flipped the switch already.
void SwitchCaption::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

QString DriversSettings::choose_folder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

DriversSettings::DriversSettings(Database* database, QWidget* parent) : QWidget(parent), database_(database) {
    setObjectName(QStringLiteral("ContentArea"));
    // One sheet for the tab, set before any child exists: each child is
    // polished once where it is built instead of once per sheet it joins.
    setStyleSheet(styles::drv_setting_tab_style());
    if (database_) {
        DownPath = database_->get_setting(AppDbSettings::DOWNLOAD_PATH);
        BackPath = database_->get_setting(AppDbSettings::BACKUP_PATH);
        DefDownPath = database_->get_setting(AppDbSettings::DEFAULT_DOWNLOAD_PATH);
        DefBackPath = database_->get_setting(AppDbSettings::DEFAULT_BACKUP_PATH);
        CreateRestorePoint = database_->get_bool(AppDbSettings::RESTORE_POINT_CREATION);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop);
    layout->addLayout(
        settings_form::header(QStringLiteral("Driver Storage Settings"),
                              QStringLiteral("Configure where downloaded drivers and backup files are stored.")));
    layout->addWidget(settings_form::divider());
    layout->addWidget(section_title(QStringLiteral("Storage Locations")));
    layout->addWidget(create_field(QStringLiteral("Driver Download Folder"),
                                   QStringLiteral("Select download folder..."), download_input, download_browse));
    layout->addWidget(create_field(QStringLiteral("Driver Backup Folder"), QStringLiteral("Select backup folder..."),
                                   backup_input, backup_browse));
    connect(download_browse, &QPushButton::clicked, this, &DriversSettings::browse_download_folder);
    connect(backup_browse, &QPushButton::clicked, this, &DriversSettings::browse_backup_folder);
    layout->addWidget(settings_form::divider());
    layout->addWidget(section_title(QStringLiteral("Restore Point")));

    auto* switch_row = new QHBoxLayout;
    switch_row->setSpacing(14);
    switch_row->setAlignment(Qt::AlignLeft);
    restore_toggle = new ToggleSwitch;
    restore_caption = new SwitchCaption(
        QStringLiteral("Automatically create a Restore Point before a driver is installed."), restore_toggle);
    restore_caption->setObjectName(QStringLiteral("SettingsCaption"));
    restore_caption->setFont(QFont(QStringLiteral("Segoe UI"), 10));
    switch_row->addWidget(restore_toggle, 0, Qt::AlignVCenter);
    switch_row->addWidget(restore_caption);
    switch_row->addStretch();
    layout->addLayout(switch_row);
    layout->addStretch(1);

    if (DownPath && !DownPath->empty()) download_input->setText(to_qstring(*DownPath));
    if (BackPath && !BackPath->empty()) backup_input->setText(to_qstring(*BackPath));
    restore_toggle->setChecked(CreateRestorePoint);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    defaults_btn = settings_form::footer_button(QStringLiteral("Restore Defaults"));
    save_btn = settings_form::footer_button(QStringLiteral("Save Settings"));
    connect(defaults_btn, &QPushButton::clicked, this, &DriversSettings::restore_defaults);
    connect(save_btn, &QPushButton::clicked, this, &DriversSettings::save_settings);
    buttons->addWidget(defaults_btn);
    buttons->addSpacing(10);
    buttons->addWidget(save_btn);
    layout->addLayout(buttons);
}

QWidget* DriversSettings::create_field(const QString& caption, const QString& placeholder, QLineEdit*& input,
                                       QPushButton*& browse) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = kit::plain_label(caption, {.name = "SettingsCaption", .font = QFont(QStringLiteral("Segoe UI"), 9)});
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    input = new QLineEdit;
    input->setPlaceholderText(placeholder);
    input->setReadOnly(true);
    input->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    input->setFixedHeight(28);
    browse = new QPushButton(QStringLiteral("Browse"));
    browse->setFixedHeight(28);
    browse->setCursor(Qt::PointingHandCursor);
    row->addWidget(input, 1);
    row->addWidget(browse);
    column->addWidget(label);
    column->addLayout(row);
    return block;
}

void DriversSettings::browse(QLineEdit* input, const QString& title) {
    const QString folder = chooser_ ? chooser_(this, title) : QString();
    if (!folder.isEmpty()) input->setText(folder);
}

void DriversSettings::browse_download_folder() { browse(download_input, QStringLiteral("Select Download Folder")); }

void DriversSettings::browse_backup_folder() { browse(backup_input, QStringLiteral("Select Backup Folder")); }

void DriversSettings::restore_defaults() {
    download_input->setText(shown(DefDownPath));
    backup_input->setText(shown(DefBackPath));
    if (!restore_toggle->isChecked()) restore_toggle->setChecked(true);
}

void DriversSettings::save_settings() {
    try {
        if (!database_) throw std::runtime_error("No settings store is open.");
        database_->set_setting(AppDbSettings::DOWNLOAD_PATH, download_input->text().toStdString());
        database_->set_setting(AppDbSettings::BACKUP_PATH, backup_input->text().toStdString());
        database_->set_bool(AppDbSettings::RESTORE_POINT_CREATION, restore_toggle->isChecked());
        AppMessageBox::success(QStringLiteral("Settings Saved"),
                               QStringLiteral("Your driver settings were successfully updated."), this);
    } catch (const std::exception& e) {
        AppMessageBox::error(QStringLiteral("Settings Error"),
                             QStringLiteral("Failed to save settings.\n\n") + QString::fromUtf8(e.what()), this);
    }
}

}  // namespace quorvane
