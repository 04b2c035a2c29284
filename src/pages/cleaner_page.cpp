#include "pages/cleaner_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "core/qt_text.h"
#include "ui/bottom_ribbon.h"
#include "ui/circular_progress_ring.h"
#include "ui/palette.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {
namespace {

QFont page_font(double points, QFont::Weight weight = QFont::Normal) {
    QFont font("Segoe UI");
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QString percent_text(int percent) { return QString::number(percent) + "%"; }

// The result view fits the window's 458-px page area with the whole grid of nine
// items and room to spare below the details card, so its lower edge shows: tighter
// spaces and a shorter details card than a free-standing layout would take. The
// ring's glow already keeps the grid clear of it.
constexpr int kGapBelowTop = 0;
constexpr int kGapAboveDetails = 6;
constexpr int kBottomMargin = 10;
constexpr int kCardMargin = 10;
constexpr int kCardSpacing = 6;
constexpr int kDetailsHeight = 96;
constexpr int kDetailsMarginY = 6;
constexpr int kDetailsSpacing = 4;

}  // namespace

CleanerPage::CleanerPage(Database* store, BottomRibbon* status_line, APIClient* client, ScanPauses pauses,
                         QWidget* parent)
    : Page(store, status_line, client, parent), pauses_(pauses) {
    setObjectName("CleanerRoot");
    setAttribute(Qt::WA_StyledBackground, true);
    main_layout = new QVBoxLayout(this);
    _show_scan_ui();
}

void CleanerPage::_show_scan_ui() {
    _clear_layout(main_layout);
    main_layout->setContentsMargins(30, 0, 30, 0);

    scan_container = new QWidget;
    scan_container->setAttribute(Qt::WA_StyledBackground, true);
    scan_container->setStyleSheet(styles::colored_bg(palette::page_bg.css()));
    auto* layout = new QVBoxLayout(scan_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(3);
    auto* ring_row = new QHBoxLayout;
    ring_row->setAlignment(Qt::AlignCenter);
    progress_ring = new CircularProgressRing;
    progress_ring->setValue(0);
    ring_row->addWidget(progress_ring);
    layout->addLayout(ring_row);
    layout->addSpacing(25);
    scan_heading = kit::plain_label("Initializing...",
                                    {.sheet = styles::scan_heading_style(), .font = page_font(13, QFont::DemiBold)});
    scan_heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(scan_heading);
    layout->addSpacing(8);
    scan_path = kit::plain_label("Checking system registry and temp folders...",
                                 {.sheet = styles::scan_path_style(), .font = page_font(9)});
    scan_path->setAlignment(Qt::AlignCenter);
    scan_path->setWordWrap(true);
    layout->addWidget(scan_path);
    layout->addStretch(4);
    main_layout->addWidget(scan_container);

    set_bottom_status(AppBottomMsgs::SCAN_START);

    auto* worker = new ScanWorker(pauses_);
    connect(worker, &ScanWorker::status_changed, this, &CleanerPage::_update_scan_status);
    connect(worker, &ScanWorker::finished, this, &CleanerPage::_on_scan_finished);
    scan_thread_.start(worker, "CleanerScan");
}

void CleanerPage::_update_scan_status(const QString& heading, const QString& path, int percent) {
    if (!scan_heading) return;
    scan_heading->setText(heading);
    scan_path->setText(path);
    progress_ring->setValue(percent);
}

void CleanerPage::_on_scan_finished(const CleanerSizes& results) {
    scan_thread_.stop();
    scan_results = results;
    _clear_layout(main_layout);
    _build_ui();
    _populate_tree();
    std::int64_t total = 0;
    for (const auto& [name, size] : scan_results) total += size;
    result_label->setText("Approx: " + to_qstring(SystemCleaner::format_size(total)) + " can be freed");
    progress_ring->setText("Start");
}

void CleanerPage::_clear_layout(QLayout* layout) {
    // Deferred: the ring whose click led here is still in its own signal.
    clear_layout(layout);
    scan_container = nullptr;
    scan_heading = scan_path = nullptr;
}

void CleanerPage::_build_ui() {
    setStyleSheet(styles::cleaner_pg_style());
    main_layout->setSpacing(0);
    main_layout->setContentsMargins(30, 0, 30, kBottomMargin);

    // The ring and the title block.
    auto* top = new QHBoxLayout;
    auto* ring_column = new QVBoxLayout;
    ring_column->setAlignment(Qt::AlignCenter);
    progress_ring = new CircularProgressRing(200, 200);
    progress_ring->setValue(100);
    connect(progress_ring, &CircularProgressRing::clicked, this, &CleanerPage::start_cleaning);
    ring_column->addWidget(progress_ring);
    top->addLayout(ring_column);
    top->addSpacing(40);
    auto* info = new QVBoxLayout;
    info->setSpacing(4);
    info->setAlignment(Qt::AlignVCenter);
    info->addWidget(
        kit::plain_label("System Cleaner", {.sheet = styles::main_title_style(), .font = page_font(15, QFont::Bold)}));
    subtitle = kit::plain_label("Select items and click the ring to start",
                                {.sheet = styles::sub_title_style(), .font = page_font(11)});
    info->addWidget(subtitle);
    result_container = new QFrame;
    result_container->setStyleSheet(styles::res_container_style());
    auto* result_row = new QHBoxLayout(result_container);
    result_row->setContentsMargins(12, 8, 12, 8);
    result_row->addWidget(kit::plain_label(QString::fromUtf8("\u2728"), {.font = page_font(11)}));
    result_label =
        kit::plain_label(QString(), {.sheet = styles::res_label_style(), .font = page_font(11, QFont::Bold)});
    result_row->addWidget(result_label);
    result_row->addStretch();
    info->addWidget(result_container);
    top->addLayout(info);
    top->addStretch();
    main_layout->addLayout(top);
    main_layout->addSpacing(kGapBelowTop);

    // The category card.
    grid_card = new QFrame;
    grid_card->setObjectName("CleaningCard");
    grid_card->setStyleSheet(styles::grid_card_style());
    auto* card = new QVBoxLayout(grid_card);
    card->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    card->setSpacing(kCardSpacing);
    auto* header = new QWidget;
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(kit::plain_label("Cleaning Categories",
                                       {.sheet = styles::title_label_style(), .font = page_font(10, QFont::Bold)}));
    selected_count_label =
        kit::plain_label(QString(), {.sheet = styles::selected_count_style(), .font = page_font(10)});
    titles->addWidget(selected_count_label);
    header_row->addLayout(titles);
    header_row->addStretch();
    select_all_cb = new QCheckBox("Select All");
    select_all_cb->setChecked(true);
    select_all_cb->setCursor(Qt::PointingHandCursor);
    select_all_cb->setFont(page_font(10, QFont::Bold));
    select_all_cb->setStyleSheet(styles::select_all_cb_style());
    connect(select_all_cb, &QCheckBox::stateChanged, this, &CleanerPage::_toggle_select_all);
    header_row->addWidget(select_all_cb);
    card->addWidget(header);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(styles::colored_bg(palette::border_default.css()));
    card->addWidget(divider);
    auto* grid_container = new QWidget;
    grid_container->setStyleSheet(styles::transparent_bg());
    checkbox_grid = new QGridLayout(grid_container);
    checkbox_grid->setContentsMargins(0, 8, 0, 0);
    checkbox_grid->setHorizontalSpacing(10);
    checkbox_grid->setVerticalSpacing(4);
    checkbox_grid->setAlignment(Qt::AlignTop);
    card->addWidget(grid_container);
    main_layout->addWidget(grid_card);
    main_layout->addSpacing(kGapAboveDetails);

    // The details card with its two bars.
    details_row = new QFrame;
    details_row->setObjectName("DetailsCard");
    details_row->setFixedHeight(kDetailsHeight);
    details_row->setStyleSheet(styles::details_row_style());
    auto* details = new QVBoxLayout(details_row);
    details->setContentsMargins(20, kDetailsMarginY, 20, kDetailsMarginY);
    details->setSpacing(kDetailsSpacing);
    const auto bar_row = [&](const QString& caption, QLabel*& percent_label, palette::Colour colour) {
        auto* row = new QHBoxLayout;
        row->addWidget(
            kit::plain_label(caption, {.sheet = styles::bar_caption_style(), .font = page_font(10, QFont::DemiBold)}));
        row->addStretch();
        percent_label =
            kit::plain_label("0%", {.sheet = styles::bar_percent_style(colour), .font = page_font(10, QFont::Bold)});
        row->addWidget(percent_label);
        details->addLayout(row);
    };
    const auto bar = [&](const QString& sheet) {
        auto* progress = new QProgressBar;
        progress->setRange(0, 100);
        progress->setFixedHeight(16);
        progress->setStyleSheet(sheet);
        progress->setValue(0);
        details->addWidget(progress);
        return progress;
    };
    bar_row("Current Task", task_percent_label, palette::info_sky);
    task_progress = bar(styles::task_progress_style());
    details->addSpacing(2);
    bar_row("Total Completion", total_percent_label, palette::accent_strong);
    total_progress = bar(styles::total_progress_style());
    main_layout->addWidget(details_row);

    set_bottom_status(AppBottomMsgs::CLEANER_WAITING);
}

QCheckBox* CleanerPage::_create_item_checkbox(const QString& label, bool ticked) {
    auto* box = new QCheckBox(label);
    box->setChecked(ticked);
    box->setCursor(Qt::PointingHandCursor);
    box->setFont(page_font(8));
    box->setStyleSheet(styles::item_chkbox_style());
    connect(box, &QCheckBox::stateChanged, this, &CleanerPage::_update_selected_count);
    return box;
}

void CleanerPage::_populate_tree() {
    item_checkboxes.clear();
    while (QLayoutItem* item = checkbox_grid->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    std::vector<std::string> names;
    for (const auto& target : cleaner.targets()) names.push_back(target.name);
    for (const auto& [name, folder] : cleaner.get_browser_paths()) names.push_back(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = std::find_if(scan_results.begin(), scan_results.end(),
                                        [&](const auto& entry) { return entry.first == names[i]; });
        const std::int64_t size = found == scan_results.end() ? 0 : found->second;
        auto* box =
            _create_item_checkbox(to_qstring(names[i]) + " (" + to_qstring(SystemCleaner::format_size(size)) + ")");
        checkbox_grid->addWidget(box, static_cast<int>(i / 4), static_cast<int>(i % 4));
        item_checkboxes.emplace_back(names[i], box);
    }
    _update_selected_count();
}

void CleanerPage::_update_selected_count() {
    const auto ticked = std::count_if(item_checkboxes.begin(), item_checkboxes.end(),
                                      [](const auto& entry) { return entry.second->isChecked(); });
    selected_count_label->setText(QString::number(ticked) + " Items Selected");
    const bool all = !item_checkboxes.empty() && ticked == static_cast<long>(item_checkboxes.size());
    const bool blocked = select_all_cb->blockSignals(true);
    select_all_cb->setChecked(all);
    select_all_cb->blockSignals(blocked);
}

void CleanerPage::_toggle_select_all(int state) {
    const bool ticked = state == Qt::Checked;
    for (const auto& [name, box] : item_checkboxes) {
        const bool blocked = box->blockSignals(true);
        box->setChecked(ticked);
        box->blockSignals(blocked);
    }
    _update_selected_count();
}

std::vector<std::string> CleanerPage::get_selected_items() const {
    std::vector<std::string> allowed;
    for (const auto& target : cleaner.targets()) allowed.push_back(target.name);
    for (const auto& [name, folder] : cleaner.get_browser_paths()) allowed.push_back(name);
    std::vector<std::string> selected;
    for (const auto& [name, box] : item_checkboxes) {
        if (box->isChecked() && std::find(allowed.begin(), allowed.end(), name) != allowed.end())
            selected.push_back(name);
    }
    return selected;
}

void CleanerPage::start_cleaning() {
    auto items = get_selected_items();
    if (items.empty()) return;
    emit busy_changed(true);
    set_bottom_status(AppBottomMsgs::CLEANER_START);
    progress_ring->setCursor(Qt::ArrowCursor);
    progress_ring->setEnabled(false);
    progress_ring->setText(QString());
    progress_ring->setValue(0);
    update_task_progress(0);
    update_total_progress(0);
    progress_ring->setValue(0);
    result_label->setText("Cleaning...");

    auto* worker = new CleanWorker(std::move(items));
    connect(worker, &CleanWorker::progress, this, &CleanerPage::update_total_progress);
    connect(worker, &CleanWorker::task_progress, this, &CleanerPage::update_task_progress);
    connect(worker, &CleanWorker::finished, this, &CleanerPage::show_result);
    clean_thread_.start(worker, "CleanerClean");
}

void CleanerPage::update_task_progress(int percent) {
    task_progress->setValue(percent);
    task_percent_label->setText(percent_text(percent));
}

void CleanerPage::update_total_progress(int percent) {
    total_progress->setValue(percent);
    progress_ring->setValue(percent);
    total_percent_label->setText(percent_text(percent));
}

void CleanerPage::show_result(qint64 freed) {
    emit busy_changed(false);
    set_bottom_status(AppBottomMsgs::READY_STATUS);
    subtitle->setText("Cleaning complete! Click the ring to rescan.");
    result_label->setText("Freed: " + to_qstring(SystemCleaner::format_size(freed)));
    progress_ring->setText("DONE");
    progress_ring->setValue(100);
    progress_ring->setEnabled(true);
    progress_ring->setCursor(Qt::PointingHandCursor);
    disconnect(progress_ring, &CircularProgressRing::clicked, nullptr, nullptr);
    connect(progress_ring, &CircularProgressRing::clicked, this, &CleanerPage::_show_scan_ui);
}

}  // namespace quorvane
