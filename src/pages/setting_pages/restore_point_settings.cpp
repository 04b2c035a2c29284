#include "pages/setting_pages/restore_point_settings.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/dates.h"
#include "base/text.h"
#include "core/qt_text.h"
#include "ui/message_box.h"
#include "pages/setting_pages/settings_form.h"
#include "ui/styles/styles.h"

namespace quorvane {

RestorePointsLoader::RestorePointsLoader(Database* database, int generation, RestorePointQuery query)
    : database_(database), generation_(generation), query_(std::move(query)) {}

void RestorePointsLoader::work() {
    const RestorePointList points = list_restore_points(database_, query_);
    delivered_ = true;
    emit finished(points, generation_);
}

void RestorePointsLoader::on_failure(const std::string&) {
    if (!delivered_) emit finished({}, generation_);
}

RestorePointSettings::RestorePointSettings(Database* database_, QWidget* parent)
    : QWidget(parent), database(database_) {
    qRegisterMetaType<RestorePointList>();
    setObjectName("SettingsContent");
    // Set before any child exists, so each child is polished once where it is built.
    setStyleSheet(styles::settings_text_style());
    setup_ui();
}

RestorePointSettings::~RestorePointSettings() { loads_.clear(); }

void RestorePointSettings::setup_ui() {
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(30, 20, 30, 20);
    main_layout->setSpacing(10);
    main_layout->setAlignment(Qt::AlignTop);
    _create_header();
    _create_table();
    main_layout->addStretch();
    _create_buttons();
}

void RestorePointSettings::_create_header() {
    main_layout->addLayout(settings_form::header(
        "System Restore Point",
        "Backup drivers easily rollback the unwanted changes due to driver updates or restore the entire system once "
        "anything unexpected happens."));
}

void RestorePointSettings::_create_table() {
    auto* frame = new QFrame(this);
    main_layout->addWidget(frame);
    // The table's rules ride on the frame's sheet, set while the frame is
    // empty: a sheet set on the built table would re-style its every part.
    frame->setStyleSheet(styles::restore_table_frame_style());
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(1, 1, 1, 1);
    table = new QTableWidget(0, 3, frame);
    frame_layout->addWidget(table);
    table->setHorizontalHeaderLabels({"Date & Time", "Description", "Type"});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    table->setMouseTracking(true);
    table->setMinimumHeight(300);
    table->verticalHeader()->setDefaultSectionSize(42);
    table->horizontalHeader()->setFixedHeight(38);
    connect(table, &QTableWidget::itemSelectionChanged, this, &RestorePointSettings::on_selection_changed);
}

void RestorePointSettings::_create_buttons() {
    auto* row = new QHBoxLayout();
    main_layout->addLayout(row);
    row->addStretch();
    remove_btn = new QPushButton("Remove", this);
    restore_btn = new QPushButton("Restore", this);
    for (QPushButton* button : {remove_btn, restore_btn}) {
        button->setMinimumSize(112, 34);
        button->setFont(QFont("Segoe UI", 9));
        button->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(remove_btn);
    row->addSpacing(10);
    row->addWidget(restore_btn);
    set_buttons_enabled(true);
    connect(remove_btn, &QPushButton::clicked, this, &RestorePointSettings::on_remove_clicked);
    connect(restore_btn, &QPushButton::clicked, this, &RestorePointSettings::on_restore_clicked);
}

void RestorePointSettings::set_buttons_enabled(bool enabled) {
    remove_btn->setEnabled(enabled);
    restore_btn->setEnabled(enabled);
    remove_btn->setStyleSheet(enabled ? styles::remove_btn_style() : styles::disabled_remove_btn_style());
    restore_btn->setStyleSheet(enabled ? styles::restore_btn_style() : styles::disabled_restore_btn_style());
}

void RestorePointSettings::set_busy(bool busy) {
    // A false only answers this tab's own true: a listing never hides
    // an overlay that another page asked for.
    if (busy == busy_) return;
    busy_ = busy;
    emit busy_changed(busy);
}

void RestorePointSettings::drop_ended_loads() {
    loads_.remove_if([](const std::unique_ptr<WorkerThread>& load) { return !load->is_running(); });
}

int RestorePointSettings::running_loads() const {
    int n = 0;
    for (const auto& load : loads_) n += load->is_running();
    return n;
}

void RestorePointSettings::start_loading() {
    drop_ended_loads();
    auto* loader = new RestorePointsLoader(database, ++generation_, query);
    connect(loader, &RestorePointsLoader::finished, this, &RestorePointSettings::on_loading_complete,
            Qt::QueuedConnection);
    loads_.push_back(std::make_unique<WorkerThread>());
    loads_.back()->start(loader, "RestorePointsLoader");
}

void RestorePointSettings::on_loading_complete(const RestorePointList& points, int generation) {
    // Overlapping loads: only the newest one's list is shown.
    if (generation != generation_) return;
    populate_table(points);
    set_busy(false);
}

void RestorePointSettings::populate_table(const RestorePointList& points) {
    if (points.empty()) {
        table->clearContents();
        table->setRowCount(1);
        table->setColumnCount(3);
        auto* item = new QTableWidgetItem("No restore points found in this system");
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(0, 0, item);
        table->setSpan(0, 0, 1, 3);
        empty_state_ = true;
        set_buttons_enabled(false);
        return;
    }
    table->clearSpans();
    empty_state_ = false;
    table->setRowCount(static_cast<int>(points.size()));
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const RestorePointRecord& point = points[static_cast<std::size_t>(i)];
        table->setItem(i, 0, new QTableWidgetItem(to_qstring(formatDateTime(point.time, true))));
        auto* description = new QTableWidgetItem(to_qstring(point.description));
        description->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(point.sequence));
        table->setItem(i, 1, description);
        table->setItem(i, 2, new QTableWidgetItem(to_qstring(restore_point_type_text(point.type))));
    }
    // A row still selected from before the refill (the empty state's among them)
    // changes no selection, so it would leave the buttons dimmed.
    if (!table->selectedItems().isEmpty()) set_buttons_enabled(true);
}

void RestorePointSettings::on_selection_changed() {
    set_buttons_enabled(!empty_state_ && !table->selectedItems().isEmpty());
}

void RestorePointSettings::on_restore_clicked() {
    const int row = table->currentRow();
    if (row < 0 || empty_state_ || !table->item(row, 1)) return;
    const QString description = table->item(row, 1)->text();
    if (!AppMessageBox::ask_confirm("System Restore",
                                    "You are about to start a system restore to: '" + description +
                                        "'.\n\nThis will open the Windows Restore wizard. Continue?",
                                    this))
        return;
    set_busy(true);
    const QString failure = to_qstring(launch_restore_wizard());
    set_busy(false);
    if (!failure.isEmpty()) {
        AppMessageBox::error("Restore Error", "Failed to launch restore: " + failure, this);
        return;
    }
    AppMessageBox::success("Wizard Opened",
                           "The Windows Restore wizard has been launched. Please follow the on-screen instructions to "
                           "complete the process.",
                           this);
}

void RestorePointSettings::on_remove_clicked() {
    const int row = table->currentRow();
    if (row < 0 || empty_state_ || !table->item(row, 1)) return;
    QTableWidgetItem* cell = table->item(row, 1);
    const QString description = cell->text();
    const QVariant sequence = cell->data(Qt::UserRole);
    if (!AppMessageBox::ask_confirm("Confirm Removal",
                                    "Are you sure you want to permanently delete: '" + description + "'?", this))
        return;
    set_busy(true);
    bool number = false;
    const qlonglong seq = sequence.toLongLong(&number);
    const auto [ok, message] = number ? delete_restore_point_native(seq)
                                      : std::pair<bool, QString>(false, "System Error: no sequence number");
    if (ok) {
        // The overlay stays up until the new list is shown.
        start_loading();
        AppMessageBox::success("Success", "Restore point removed successfully.", this);
        return;
    }
    set_busy(false);
    AppMessageBox::error("Error", "Failed to remove: " + message, this);
}

std::pair<bool, QString> RestorePointSettings::delete_restore_point_native(std::int64_t seq_num) {
    const auto [ok, message] = delete_restore_point(seq_num);
    return {ok, to_qstring(message)};
}

}  // namespace quorvane
