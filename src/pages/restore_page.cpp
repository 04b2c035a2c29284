#include "pages/restore_page.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/database/database.h"
#include "core/qt_text.h"
#include "engine/restart_manager.h"
#include "engine/restore_archive.h"
#include "engine/restore_worker.h"
#include "pages/backup_listing.h"
#include "pages/check_tree.h"
#include "pages/tool_page_parts.h"
#include "pages/restore_views.h"
#include "ui/bottom_ribbon.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

QVBoxLayout* page_layout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 20, 30, 20);
    return layout;
}

QString escaped(const std::string& text) { return to_qstring(text).toHtmlEscaped(); }

}  // namespace

int& RestorePage::listing_delay_ms() {
    static int delay = 2000;
    return delay;
}

RestorePage::RestorePage(Database* database_, BottomRibbon* bottom_ribbon_, APIClient* api_client_, QWidget* parent)
    : Page(database_, bottom_ribbon_, api_client_, parent) {
    setObjectName(QStringLiteral("RestoreRoot"));
    // The sheet's ground colour needs a styled background on a plain widget.
    setAttribute(Qt::WA_StyledBackground, true);
    if (database) {
        try {
            backup_root = database->get_setting(AppDbSettings::BACKUP_PATH);
        } catch (const std::exception& e) {
            spdlog::error("The backup folder setting could not be read: {}", e.what());
        }
    }
    stack = new QStackedLayout(this);
    page_select = new QWidget;
    page_restore = new QWidget;
    stack->addWidget(page_select);
    stack->addWidget(page_restore);
    _build_select_page();
    _build_restore_page();
    stack->setCurrentWidget(page_select);
    _load_backups();
}

RestorePage::~RestorePage() {
    if (_progress_timer) _progress_timer->stop();
    restore_thread_.stop();
}

DriverRestoreWorker* RestorePage::restore_worker() const {
    return static_cast<DriverRestoreWorker*>(restore_thread_.worker());
}

QWidget* RestorePage::current_view() const { return stack->currentWidget(); }

void RestorePage::update_button_state() { start_btn->setEnabled(backup_tree->isEnabled()); }

void RestorePage::_build_select_page() {
    setStyleSheet(styles::restore_pg_style());
    QVBoxLayout* layout = page_layout(page_select);
    kit::add_page_heading(layout, QStringLiteral("Restore Drivers"), QStringLiteral("Select a backup to restore"));
    QVBoxLayout* tree_layout = nullptr;
    layout->addWidget(content_card(10, tree_layout), 1);
    backup_tree = new QTreeWidget;
    backup_tree->setHeaderHidden(true);
    backup_tree->setIndentation(18);
    backup_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    backup_tree->setIconSize(QSize(24, 24));
    tree_layout->addWidget(backup_tree, 1);
    loading_label = kit::plain_label(QStringLiteral("Scanning for backup files..."));
    loading_label->setAlignment(Qt::AlignCenter);
    loading_label->hide();
    tree_layout->addWidget(loading_label);
    progress_bar = new QProgressBar;
    progress_bar->setRange(0, 100);
    progress_bar->setTextVisible(true);
    progress_bar->hide();
    tree_layout->addWidget(progress_bar);
    found_count_label = kit::plain_label(QStringLiteral("0 Backups Found"));
    found_count_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tree_layout->addWidget(found_count_label);
    set_bottom_status(AppBottomMsgs::SCAN_START);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(20);
    QVBoxLayout* details_layout = nullptr;
    bottom->addWidget(content_card(20, details_layout, nullptr), 1);
    detail_label = new QLabel(QStringLiteral("Backup file details will appear here"));
    detail_label->setStyleSheet(styles::restore_detail_style());
    detail_label->setTextFormat(Qt::RichText);
    details_layout->addWidget(detail_label);
    start_btn = kit::page_button(QStringLiteral("Select Backup File"), "StartButton", 160);
    bottom->addWidget(start_btn, 0, Qt::AlignCenter);
    layout->addLayout(bottom);

    connect(backup_tree, &QTreeWidget::itemClicked, this, &RestorePage::on_backup_selected);
    connect(start_btn, &QPushButton::clicked, this, &RestorePage::on_start_restore);
}

void RestorePage::_build_restore_page() {
    QVBoxLayout* layout = page_layout(page_restore);
    add_check_tree_card(layout, QStringLiteral("Restore Drivers"),
                        QStringLiteral("Select the drivers you want to restore"), driver_tree, selected_count_label);
    auto* bottom = new QHBoxLayout;
    back_btn = kit::page_button(QStringLiteral("Back"), "BackButton", 100);
    back_btn->setCursor(Qt::PointingHandCursor);
    restore_btn = kit::page_button(QStringLiteral("Start Restore"), "StartButton", 160);
    restore_btn->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(back_btn);
    bottom->addStretch();
    bottom->addWidget(restore_btn);
    layout->addLayout(bottom);

    connect(driver_tree, &QTreeWidget::itemChanged, this, &RestorePage::_handle_item_check);
    connect(back_btn, &QPushButton::clicked, this, [this] { stack->setCurrentWidget(page_select); });
    connect(restore_btn, &QPushButton::clicked, this, &RestorePage::_final_restore);
}

void RestorePage::_load_backups() {
    listing_ = true;
    loading_label->setText(QStringLiteral("Scanning for backup files..."));
    loading_label->show();
    backup_tree->setEnabled(false);
    update_button_state();
    backup_tree->clear();
    backup_files.clear();
    progress_bar->setValue(0);
    progress_bar->show();
    _progress_value = 0;
    const int ticks = std::max(1, listing_delay_ms() / 20);
    _progress_step = 100.0 / ticks;
    _progress_timer = new QTimer(this);
    connect(_progress_timer, &QTimer::timeout, this, &RestorePage::_advance_progress);
    _progress_timer->start(20);
    update_button_state();
    QTimer::singleShot(listing_delay_ms(), this, &RestorePage::_populate_backup_tree);
}

void RestorePage::_advance_progress() {
    _progress_value += _progress_step;
    if (_progress_value >= 100) {
        _progress_value = 100;
        _progress_timer->stop();
    }
    progress_bar->setValue(static_cast<int>(_progress_value));
}

void RestorePage::end_listing() {
    loading_label->hide();
    backup_tree->setEnabled(true);
    update_button_state();
    progress_bar->hide();
}

void RestorePage::_populate_backup_tree() {
    if (_progress_timer && _progress_timer->isActive()) {
        _progress_timer->stop();
        progress_bar->setValue(100);
    }
    const BackupListing listing = list_backup_archives(backup_root);
    if (listing.outcome != BackupListing::Outcome::Listed) {
        end_listing();
        // A path that exists but cannot be listed is as good as none.
        AppMessageBox::error(QStringLiteral("Backup Folder Not Found"),
                             listing.outcome == BackupListing::Outcome::NoFolder
                                 ? QStringLiteral("The backup folder does not exist.")
                                 : QStringLiteral("The backup folder cannot be read: ") + to_qstring(listing.error),
                             this);
        set_bottom_status(AppBottomMsgs::RESTORE_FOLDER_NOT_FOUND);
        listing_ = false;
        emit listing_done();
        return;
    }
    for (const auto& name : listing.names) backup_files.push_back((fs::path(*backup_root) / name).string());
    backup_tree->clear();
    if (listing.names.empty()) {
        end_listing();
        AppMessageBox::error(QStringLiteral("No Backups Found"), QStringLiteral("No backup files (.zip) were found."),
                             this);
        set_bottom_status(AppBottomMsgs::RESTORE_BACKUP_NOT_FOUND);
        listing_ = false;
        emit listing_done();
        return;
    }
    const QIcon icon = get_qta_icon(QStringLiteral("mdi6.folder-zip"));
    for (const auto& name : listing.names) {
        auto* item = new QTreeWidgetItem(QStringList{to_qstring(name)});
        item->setIcon(0, icon);
        backup_tree->addTopLevelItem(item);
    }
    end_listing();
    found_count_label->setText(QStringLiteral("%1 backups found").arg(listing.names.size()));
    set_bottom_status(AppBottomMsgs::RESTORE_BACKUP_LOADED);
    listing_ = false;
    emit listing_done();
}

void RestorePage::forget_archive(const QString& details) {
    // Path and metadata go together: a failed read leaves no archive to restore.
    metadata.reset();
    metadata_path_.reset();
    detail_label->setText(details);
}

void RestorePage::on_backup_selected(QTreeWidgetItem* item, int) {
    if (!item || !backup_root) return;
    const fs::path path = fs::path(*backup_root) / item->text(0).toStdString();
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        forget_archive(QStringLiteral("Backup file not found."));
        set_bottom_status(AppBottomMsgs::RESTORE_BACKUP_FILE_NOT_FOUND);
        return;
    }
    MetadataError why;
    auto read = read_backup_metadata(path, &why);
    if (!read) {
        forget_archive(why.kind == MetadataErrorKind::Missing
                           ? QStringLiteral("restore data not found in backup.")
                           : QStringLiteral("Error reading backup: ") + escaped(why.text));
        return;
    }
    std::string error;
    const auto details = backup_details(*read, &error);
    if (!details) {
        forget_archive(QStringLiteral("Error reading backup: ") + escaped(error));
        return;
    }
    detail_label->setText(QStringLiteral("<b>Backup Date:</b> ") + details->date.toHtmlEscaped() +
                          QStringLiteral(" | <b>Drivers:</b> ") + QString::number(details->drivers));
    metadata = std::move(*read);
    metadata_path_ = path;
    update_button_state();
}

void RestorePage::on_start_restore() {
    if (!metadata) {
        AppMessageBox::error(QStringLiteral("No Backup Selected"), QStringLiteral("Please select a backup first."),
                             this);
        set_bottom_status(AppBottomMsgs::RESTORE_NOBACKUP_FILE);
        return;
    }
    _populate_driver_tree();
    stack->setCurrentWidget(page_restore);
}

void RestorePage::_populate_driver_tree() {
    driver_lookup.clear();
    const auto groups = restore_groups(*metadata);
    for (const auto& leaf : fill_check_tree(driver_tree, groups))
        driver_lookup.emplace(leaf.item, groups[leaf.group].leaves[leaf.index]);
    _update_selected_count();
    set_bottom_status(AppBottomMsgs::RESTORE_BACKUP_LOADED);
}

void RestorePage::_handle_item_check(QTreeWidgetItem* item, int) {
    spread_check_change(driver_tree, item);
    _update_selected_count();
}

void RestorePage::_update_selected_count() {
    selected_count_label->setText(selected_count_text(count_checked_leaves(driver_tree)));
}

std::vector<std::string> RestorePage::get_selected_drivers() const {
    std::vector<std::string> names;
    if (driver_tree->topLevelItemCount() == 0) return names;
    const QTreeWidgetItem* root = driver_tree->topLevelItem(0);
    for (int g = 0; g < root->childCount(); ++g) {
        const QTreeWidgetItem* group = root->child(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem* leaf = group->child(i);
            const auto it = driver_lookup.find(leaf);
            if (it != driver_lookup.end() && leaf->checkState(0) == Qt::Checked) names.push_back(it->second);
        }
    }
    return names;
}

void RestorePage::_final_restore() {
    auto names = get_selected_drivers();
    if (names.empty()) {
        AppMessageBox::error(QStringLiteral("Selection Required"), QStringLiteral("Please select at least one driver."),
                             this);
        set_bottom_status(AppBottomMsgs::RESTORE_NODRIVER_SELECT);
        return;
    }
    emit busy_changed(true);
    set_bottom_status(AppBottomMsgs::RESTORE_START);
    progress_view = new RestoreProgressView(static_cast<int>(names.size()));
    stack->addWidget(progress_view);
    stack->setCurrentWidget(progress_view);

    // The run takes the archive whose metadata it has, and only while the list
    // still points at it: never the names of one archive with another's packages.
    const auto selected = backup_tree->selectedItems();
    const bool bound = !selected.isEmpty() && metadata_path_ && backup_root &&
                       fs::path(*backup_root) / selected.front()->text(0).toStdString() == *metadata_path_;
    if (!bound) {
        AppMessageBox::error(QStringLiteral("Error"), QStringLiteral("Could not locate backup file."), this);
        set_bottom_status(AppBottomMsgs::RESTORE_FAILED);
        emit busy_changed(false);
        stack->setCurrentWidget(page_select);
        emit run_ended();
        return;
    }
    auto* worker = new DriverRestoreWorker(database, std::move(names), *metadata_path_, *metadata, api_client);
    connect(worker, &DriverRestoreWorker::status, progress_view, &RestoreProgressView::update_status);
    connect(worker, &DriverRestoreWorker::task_progress, progress_view, &RestoreProgressView::update_current_val);
    connect(worker, &DriverRestoreWorker::progress, progress_view, &RestoreProgressView::update_total_val);
    connect(worker, &DriverRestoreWorker::error, this, &RestorePage::_on_restore_error);
    connect(worker, &DriverRestoreWorker::finished, this, &RestorePage::_on_restore_finished);
    restore_thread_.start(worker, QStringLiteral("Driver restore"));
}

void RestorePage::show_result(const std::vector<std::string>& restored, int failed) {
    DriverRestoreWorker* worker = restore_worker();
    restart_manager = std::make_unique<RestartManager>();
    if (worker->reboot_required()) {
        restart_manager->reboot_required = true;
        restart_manager->trigger_drivers = worker->trigger_drivers();
    }
    success_view = new RestoreSuccessView(restored, restart_manager->reboot_required, failed);
    RestartManager* manager = restart_manager.get();
    if (restart_manager->reboot_required)
        connect(success_view, &RestoreSuccessView::restart_clicked, this, [manager] { manager->reboot_if_needed(); });
    connect(success_view, &RestoreSuccessView::finish_clicked, this, &RestorePage::_return_to_main);
    stack->addWidget(success_view);
    stack->setCurrentWidget(success_view);
}

void RestorePage::_on_restore_finished() {
    show_result(restore_worker()->restored_drivers(), 0);
    set_bottom_status(AppBottomMsgs::RESTORE_SUCCESS);
    emit busy_changed(false);
    emit run_ended();
}

void RestorePage::_on_restore_error(const QString& message) {
    AppMessageBox::error(QStringLiteral("Restore Error"), message, this);
    DriverRestoreWorker* worker = restore_worker();
    // A partly failed run still shows what went in, and the restart it needs.
    if (worker && !worker->restored_drivers().empty()) {
        const std::size_t restored = worker->restored_drivers().size();
        const std::size_t failed = worker->failed_drivers().size();
        const std::string text = "Restored " + std::to_string(restored) + " of " + std::to_string(restored + failed) +
                                 " drivers; " + std::to_string(failed) + " could not be restored.";
        set_bottom_status({text, "error"});
        show_result(worker->restored_drivers(), static_cast<int>(failed));
    } else {
        set_bottom_status(AppBottomMsgs::RESTORE_FAILED);
        stack->setCurrentWidget(page_select);
    }
    emit busy_changed(false);
    emit run_ended();
}

void RestorePage::_return_to_main() { stack->setCurrentWidget(page_select); }

}  // namespace quorvane
