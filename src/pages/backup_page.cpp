#include "pages/backup_page.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>

#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "core/qt_text.h"
#include "engine/backup_worker.h"
#include "engine/driver_bk_scan_worker.h"
#include "engine/driver_categorizer.h"
#include "engine/driver_filter.h"
#include "pages/check_tree.h"
#include "pages/tool_page_parts.h"
#include "ui/bottom_ribbon.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QString text_of(const OptText& value) { return value ? to_qstring(*value) : QString(); }

}  // namespace

BackupPage::BackupPage(Database* database_, BottomRibbon* bottom_ribbon_, APIClient* api_client_, QWidget* parent)
    : Page(database_, bottom_ribbon_, api_client_, parent) {
    setObjectName(QStringLiteral("BackupRoot"));
    // The sheet's ground colour needs a styled background on a plain widget.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(styles::backup_pg_style());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    QVBoxLayout* tree_layout = add_check_tree_card(layout, QStringLiteral("Backup Drivers"),
                                                   QStringLiteral("Select the drivers you want to backup"), driver_tree,
                                                   selected_count_label);
    loading_label = kit::plain_label(QStringLiteral("Scanning drivers..."));
    loading_label->setAlignment(Qt::AlignCenter);
    loading_label->hide();
    tree_layout->addWidget(loading_label);
    progress_bar = new QProgressBar;
    progress_bar->setRange(0, 100);
    progress_bar->hide();
    tree_layout->addWidget(progress_bar);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(20);
    QVBoxLayout* details_layout = nullptr;
    bottom->addWidget(content_card(20, details_layout), 1);
    details_layout->setContentsMargins(20, 20, 20, 20);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    detail_name = _create_detail_row(left, QStringLiteral("Device Name:"));
    detail_date = _create_detail_row(left, QStringLiteral("Driver Date:"));
    detail_version = _create_detail_row(right, QStringLiteral("Driver Version:"));
    detail_provider = _create_detail_row(right, QStringLiteral("Publisher:"));
    columns->setSpacing(30);
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch();
    details_layout->addLayout(columns);
    start_btn = kit::page_button(QStringLiteral("Start Backup"), "StartButton", 160);
    bottom->addWidget(start_btn, 0, Qt::AlignCenter);
    layout->addLayout(bottom);

    connect(driver_tree, &QTreeWidget::itemChanged, this, &BackupPage::_handle_item_check);
    connect(driver_tree, &QTreeWidget::itemSelectionChanged, this, &BackupPage::_on_driver_selected);
    connect(start_btn, &QPushButton::clicked, this, &BackupPage::on_start_backup);
    _load_drivers();
}

BackupPage::~BackupPage() {
    backup_thread_.stop();
    scan_thread_.stop();
}

QLabel* BackupPage::_create_detail_row(QLayout* column, const QString& caption) {
    auto* row = new QHBoxLayout;
    auto* caption_label = kit::plain_label(caption, {.name = "DetailLabel"});
    caption_label->setFixedWidth(120);
    auto* value = kit::plain_label(QStringLiteral("-"), {.name = "DetailValue"});
    row->addWidget(caption_label);
    row->addWidget(value);
    row->addStretch();
    static_cast<QBoxLayout*>(column)->addLayout(row);
    return value;
}

DriverBackupWorker* BackupPage::backup_worker() const {
    return static_cast<DriverBackupWorker*>(backup_thread_.worker());
}

void BackupPage::update_button_state() { start_btn->setEnabled(driver_tree->isEnabled()); }

void BackupPage::_show_loading(bool visible) {
    driver_tree->setEnabled(!visible);
    update_button_state();
    loading_label->setVisible(visible);
    progress_bar->setVisible(visible);
    if (visible) progress_bar->setValue(0);
}

void BackupPage::_load_drivers() {
    loading_ = true;
    _show_loading(true);
    auto* worker = new DriverBkScanWorker;
    connect(worker, &DriverBkScanWorker::finished, this, &BackupPage::_on_scan_finished);
    connect(worker, &DriverBkScanWorker::error, this, &BackupPage::_on_scan_error);
    scan_thread_.start(worker, QStringLiteral("Backup inventory"));
}

void BackupPage::_on_scan_finished(const std::vector<Driver>& list) {
    drivers.clear();
    for (const auto& driver : list) {
        if (DriverFilter::should_include(driver)) drivers.push_back(driver);
    }
    _populate_tree();
    _show_loading(false);
    loading_ = false;
    emit inventory_ready();
}

void BackupPage::_on_scan_error(const QString& message) {
    // No list came: the page leaves its loading state with an empty tree and says why.
    const StoreEventLogger log_event(database);
    log_event("Driver list for backup could not be read: " + message.toStdString(), "WARNING",
              "DriverBkScanWorker.run");
    drivers.clear();
    _populate_tree();
    _show_loading(false);
    loading_label->setText(QStringLiteral("The installed drivers could not be read."));
    loading_label->show();
    set_bottom_status(AppBottomMsgs::BACKUP_LIST_FAILED);
    loading_ = false;
    emit inventory_ready();
}

void BackupPage::_populate_tree() {
    driver_lookup.clear();
    const CategoryGroups groups = DriverCategorizer::categorize_list(drivers);
    std::vector<CheckTreeGroup> tree_groups;
    for (const auto& [category, records] : groups) {
        CheckTreeGroup group{category, {}};
        for (const auto& record : records) group.leaves.push_back(record.name);
        tree_groups.push_back(std::move(group));
    }
    const auto leaves = fill_check_tree(driver_tree, tree_groups);
    std::size_t last_group = groups.size();
    std::size_t groups_done = 0;
    for (const auto& leaf : leaves) {
        Driver record = groups[leaf.group].second[leaf.index];
        // The archive's metadata records the group the user saw it under.
        record.category = groups[leaf.group].first;
        driver_lookup.emplace(leaf.item, std::move(record));
        if (leaf.group != last_group) {
            last_group = leaf.group;
            progress_bar->setValue(static_cast<int>(std::floor(100.0 * ++groups_done / groups.size())));
        }
    }
    _update_selected_count();
}

void BackupPage::_update_selected_count() {
    if (driver_tree->topLevelItemCount() == 0) return;
    selected_count_label->setText(selected_count_text(count_checked_leaves(driver_tree)));
}

void BackupPage::_handle_item_check(QTreeWidgetItem* item, int) {
    spread_check_change(driver_tree, item);
    _update_selected_count();
}

void BackupPage::_on_driver_selected() {
    const auto selected = driver_tree->selectedItems();
    if (selected.isEmpty()) return;
    const auto it = driver_lookup.find(selected.front());
    if (it == driver_lookup.end()) return;
    const Driver& d = it->second;
    detail_name->setText(to_qstring(d.name));
    detail_date->setText(text_of(d.driver_date));
    detail_version->setText(text_of(d.driver_version));
    detail_provider->setText(text_of(d.provider));
}

std::vector<Driver> BackupPage::get_selected_drivers() const {
    std::vector<Driver> out;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        const auto it = driver_lookup.find(item);
        if (it != driver_lookup.end() && item->checkState(0) == Qt::Checked) out.push_back(it->second);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < driver_tree->topLevelItemCount(); ++i) walk(driver_tree->topLevelItem(i));
    return out;
}

void BackupPage::on_start_backup() {
    auto selection = get_selected_drivers();
    if (selection.empty()) {
        AppMessageBox::error(QStringLiteral("No Drivers Selected"),
                             QStringLiteral("Please select at least one driver."), this);
        return;
    }
    emit busy_changed(true);
    set_bottom_status(AppBottomMsgs::BACKUP_START);
    // Read at every start: a folder changed in the settings applies from the next run.
    std::string folder;
    if (database) {
        try {
            folder = database->get_setting(AppDbSettings::BACKUP_PATH).value_or("");
        } catch (const std::exception& e) {
            spdlog::error("The backup folder setting could not be read: {}", e.what());
        }
    }
    auto* worker = new DriverBackupWorker(std::move(selection), folder, database, api_client);
    connect(worker, &DriverBackupWorker::progress, progress_bar, &QProgressBar::setValue);
    connect(worker, &DriverBackupWorker::finished, this, &BackupPage::_on_backup_finished);
    connect(worker, &DriverBackupWorker::incomplete, this, &BackupPage::_on_backup_incomplete);
    connect(worker, &DriverBackupWorker::error, this, &BackupPage::_on_backup_error);
    connect(worker, &DriverBackupWorker::status, this, &BackupPage::_on_backup_status);
    driver_tree->setEnabled(false);
    progress_bar->show();
    loading_label->show();
    progress_bar->setValue(0);
    update_button_state();
    backup_thread_.start(worker, QStringLiteral("Driver backup"));
}

void BackupPage::_on_backup_status(const QString& text) {
    loading_label->setText(text);
    loading_label->show();
}

void BackupPage::_on_backup_finished(const QString& archive_path) {
    set_bottom_status(AppBottomMsgs::BACKUP_SUCCESS);
    AppMessageBox::success(QStringLiteral("Backup Complete"), QStringLiteral("Drivers backed up to:\n") + archive_path,
                           this);
    end_run();
}

void BackupPage::_on_backup_incomplete(const QString& archive_path, const QString& message) {
    set_bottom_status(AppBottomMsgs::BACKUP_INCOMPLETE);
    // The list of skipped drivers can be long: the box scrolls.
    AppMessageBox box(QStringLiteral("Backup Incomplete"), message + QStringLiteral("\n\nArchive:\n") + archive_path,
                      AppMessageBox::ERROR, this, true);
    box.exec();
    end_run();
}

void BackupPage::_on_backup_error(const QString& message) {
    set_bottom_status(AppBottomMsgs::BACKUP_FAILED);
    AppMessageBox::error(QStringLiteral("Backup Error"), message, this);
    end_run();
}

void BackupPage::end_run() {
    emit busy_changed(false);
    driver_tree->setEnabled(true);
    update_button_state();
    progress_bar->hide();
    loading_label->hide();
    emit run_ended();
}

}  // namespace quorvane
