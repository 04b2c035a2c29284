/*
 * Builds the dashboard page, fills it from the store and from a hardware report, and turns that
 * report into six display strings. The constructor makes the value labels first, lays out the left
 * panel, then hands the hardware card's sections and the stats column to build_later, so those
 * parts may be missing while the page is already in use. Store data comes in through refresh_data,
 * run once from the event loop and again at each show. Hardware data goes from
 * update_system_info_display through overview_specs into the rows, whose value label is found by
 * its place in the row's layout. Both animations follow the page's visibility through
 * run_pictures.
 */
#include "pages/overview_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMovie>
#include <QPainter>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cctype>
#include <exception>

#include "base/assets.h"
#include "base/dates.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "core/qt_text.h"
#include "core/report_values.h"
#include "core/system_info.h"
#include "ui/bottom_ribbon.h"
#include "ui/circular_scan_button.h"
#include "ui/styles/styles.h"

namespace quorvane {

namespace rv = report_values;
using nlohmann::json;

// --- ElidedLabel

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // Plain text keeps a hardware name that contains markup characters from being read as rich
    // text.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without a tiny minimum, the label's size hint for the full text would stop the layout from
    // narrowing it, and there would be nothing to elide.
    setMinimumWidth(1);
    setText(text);
}

// Hides QLabel::setText, which is not virtual: a call through a QLabel pointer would leave
// full_text_, and so the painted text, unchanged. It also replaces the tooltip, so a caller that
// wants another tooltip must set it afterwards.
void ElidedLabel::setText(const QString& text) {
    full_text_ = text;
    setToolTip(text);
    QLabel::setText(text);
}

// Worked out from the current width at each call, so a resize needs no handler and no cached short
// text can go stale.
QString ElidedLabel::elided_text() const { return fontMetrics().elidedText(full_text_, Qt::ElideRight, width()); }

// QLabel's own painting is not called, since it would draw the full text that the base class holds
// for its size hint.
void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), static_cast<int>(alignment()), elided_text());
}

// --- the hardware values

OverviewSpecs overview_specs(const json& report) {
    const json& os = rv::component(report, "OS_Information");
    const json& cpu = rv::component(report, "Processor");
    const json& ram = rv::component(report, "RAM");
    const json& board = rv::component(report, "Motherboard");
    // Gives a copy of the named array, or an empty array when the key is missing or holds another
    // type, so the code below can loop and test for empty without checking types.
    const auto list = [&](const char* key) {
        const auto it = report.find(key);
        return it != report.end() && it->is_array() ? *it : json::array();
    };
    const json gpus = list("GPU");
    const json disks = list("Disks");

    OverviewSpecs s;
    s.system = to_qstring(rv::text_field(os, "edition", "Unknown") + " (" + rv::text_field(os, "arch", "") + ")");
    s.processor = to_qstring(rv::text_field(cpu, "name", "Unknown"));
    // front() is undefined on an empty array, so the empty case is decided before it is reached;
    // the storage value below follows the same rule.
    s.graphics = to_qstring(gpus.empty() ? std::string("Unknown") : rv::text_field(gpus.front(), "name", "Unknown"));
    s.memory = to_qstring(rv::gigabytes(ram) + " GB " + rv::text_field(ram, "type", "") + " Memory");

    // One line for each disk, in report order, for the tooltip. The row itself names the first
    // disk and passes the disk count on to first_and_more.
    std::vector<std::string> lines;
    for (const json& disk : disks) {
        lines.push_back(rv::text_field(disk, "device", "Unknown") + " - " +
                        rv::text_field(disk, "disk_type", "Unknown") + " (" + rv::gigabytes(disk) + " GB)");
    }
    s.storage = to_qstring(disks.empty() ? std::string("Unknown")
                                         : rv::first_and_more(rv::text_field(disks.front(), "device", "Unknown") +
                                                                  " (" + rv::gigabytes(disks.front()) + " GB)",
                                                              disks.size()));
    s.storage_tooltip = to_qstring(rv::lines_or(lines, "No disks found"));

    const std::string maker = rv::text_field(board, "manufacturer", "");
    // Keeps the maker's first word only: "Acme Boards Ltd" stops at end = 4 and gives "Acme",
    // which is then joined to the product name. The cast matters because isspace is undefined for
    // negative values, which the bytes of non-ASCII UTF-8 letters have where char is signed.
    std::size_t end = 0;
    while (end < maker.size() && !std::isspace(static_cast<unsigned char>(maker[end]))) ++end;
    s.motherboard = to_qstring(maker.substr(0, end) + " " + rv::text_field(board, "product", "Unknown"));
    return s;
}

// --- the page

OverviewPage::OverviewPage(Database* store, BottomRibbon* status_line, APIClient* client, QWidget* parent, Build build)
    : Page(store, status_line, client, parent) {
    setObjectName(QStringLiteral("OverviewRoot"));
    // Must come before _setup_left_panel, which places these labels and the button in layouts, and
    // before any refresh, which writes to them.
    _init_base_widgets();
    _apply_styles();
    main_layout = new QHBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    // Also creates specs_layout_, which the three hardware steps given to build_later add to;
    // main_layout must exist by now to take the panel.
    _setup_left_panel();
    connect(scan_btn, &QPushButton::clicked, this, &Page::scan_clicked);
    // Runs when control is back in the event loop, after the constructor. With the page as context
    // object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &OverviewPage::refresh_data);
    // The hardware card and the stats column take as long again as the rest.
    build_later(build, {[this] { _setup_specs_brand(); }, [this] { _setup_specs_centre(); },
                        [this] { _setup_specs_right(); }, [this] { _setup_right_panel(); }});
}

// The widgets start without a parent and get one when a layout places them. The two count labels
// are made here, not in _setup_right_panel, so that refresh_data can write to them before the
// stats column is built.
void OverviewPage::_init_base_widgets() {
    status_icon_widget = new QLabel;
    status_icon_widget->setFixedSize(100, 100);
    status_text_label = new QLabel;
    status_text_label->setObjectName(QStringLiteral("StatusLabel"));
    status_text_label->setTextFormat(Qt::PlainText);
    last_scan_date = new QLabel(QStringLiteral("N/A"));
    last_scan_date->setObjectName(QStringLiteral("StatBox"));
    next_scan_date = new QLabel(QStringLiteral("N/A"));
    next_scan_date->setObjectName(QStringLiteral("StatBox"));
    uptodate_count_lbl = new QLabel(QStringLiteral("0"));
    old_count_lbl = new QLabel(QStringLiteral("0"));
    for (QLabel* label : {last_scan_date, next_scan_date, uptodate_count_lbl, old_count_lbl})
        label->setTextFormat(Qt::PlainText);
    scan_btn = new CircularScanButton(QStringLiteral("Scan"));
    scan_btn->setFixedSize(114, 114);
}

void OverviewPage::_apply_styles() { setStyleSheet(styles::overview_pg_style()); }

// Returns a layout without a parent; the value label stays reachable through the page's member and
// gets its parent once the block hangs in a widget's layout.
QVBoxLayout* OverviewPage::_create_stat_input(const QString& caption, QLabel* value_label) {
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    auto* title = new QLabel(caption.toUpper());
    title->setStyleSheet(styles::overview_stat_caption_style());
    value_label->setObjectName(QStringLiteral("StatBox"));
    value_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    value_label->setMinimumWidth(200);
    block->addWidget(title);
    block->addWidget(value_label);
    return block;
}

// The order of the parts is a contract with row_value: the text column is the second item of the
// row, and the value label is the last item of that column.
QFrame* OverviewPage::_create_spec_info_row(const QString& glyph, palette::Colour accent, const QString& title,
                                            const QString& initial) {
    auto* row = new QFrame;
    row->setStyleSheet(styles::overview_spec_row_style(accent));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);

    auto* icon = new QLabel(glyph);
    icon->setFont(QFont(QStringLiteral("Segoe UI Emoji"), 18));
    icon->setFixedWidth(30);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(styles::transparent_bg_no_border());

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* title_label = new QLabel(title);
    QFont title_font(QStringLiteral("Segoe UI"), 8);
    title_font.setBold(true);
    title_label->setFont(title_font);
    title_label->setStyleSheet(styles::overview_spec_title_style(accent));
    auto* value = new ElidedLabel(initial);
    QFont value_font(QStringLiteral("Segoe UI"), 8);
    value_font.setWeight(QFont::DemiBold);
    value->setFont(value_font);
    value->setStyleSheet(styles::overview_spec_value_style());
    column->addWidget(title_label);
    // Must stay the last item in the column; a widget or stretch added after it would make
    // row_value return null, and the row would keep its initial text.
    column->addWidget(value);

    layout->addWidget(icon);
    // Has to be item 1, right after the icon, because row_value looks for the column at that
    // index.
    layout->addLayout(column);
    layout->addStretch();
    return row;
}

void OverviewPage::_setup_left_panel() {
    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("OverviewRoot"));
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(20, 20, 20, 20);
    left_layout->setSpacing(20);

    main_card = new QFrame;
    main_card->setObjectName(QStringLiteral("UnifiedMainCard"));
    // By the fixed sizes alone, the Scan button with its top margin needs 114 + 20 = 134 pixels
    // and the status icon 100, together 234 of these 235. Enlarging either one calls for a taller
    // card.
    main_card->setFixedHeight(235);
    main_card->setStyleSheet(styles::overview_main_card_style());
    auto* card_layout = new QVBoxLayout(main_card);
    card_layout->setContentsMargins(0, 0, 0, 0);
    card_layout->setSpacing(0);

    auto* upper = new QWidget;
    auto* upper_layout = new QHBoxLayout(upper);
    upper_layout->setContentsMargins(30, 20, 30, 0);
    auto* dates = new QVBoxLayout;
    dates->setSpacing(15);
    dates->addStretch();
    dates->addLayout(_create_stat_input(QStringLiteral("Last scan performed"), last_scan_date));
    dates->addLayout(_create_stat_input(QStringLiteral("Recommended scan"), next_scan_date));
    dates->addStretch();
    auto* button_column = new QVBoxLayout;
    button_column->addStretch(1);
    button_column->addWidget(scan_btn);
    button_column->addStretch(1);
    upper_layout->addLayout(dates);
    upper_layout->addStretch(1);
    upper_layout->addLayout(button_column);
    upper_layout->addStretch(2);

    auto* strip = new QWidget;
    auto* strip_layout = new QHBoxLayout(strip);
    strip_layout->setContentsMargins(30, 0, 30, 0);
    strip_layout->setSpacing(20);
    strip_layout->addStretch();
    strip_layout->addWidget(status_icon_widget);
    strip_layout->addWidget(status_text_label);
    strip_layout->addStretch();

    card_layout->addWidget(upper, 2);
    card_layout->addWidget(strip, 1);

    specs_card = new QFrame;
    specs_card->setObjectName(QStringLiteral("SystemSpecsCard"));
    specs_card->setStyleSheet(styles::overview_specs_card_style());
    // Stays empty here. The build steps append brand, centre and right in that order, which is
    // their order from left to right.
    specs_layout_ = new QHBoxLayout(specs_card);
    specs_layout_->setContentsMargins(0, 0, 0, 0);
    specs_layout_->setSpacing(0);

    auto* cards_row = new QHBoxLayout;
    cards_row->setSpacing(15);
    cards_row->addWidget(specs_card, 2);

    left_layout->addWidget(main_card);
    left_layout->addSpacing(45);
    left_layout->addLayout(cards_row);
    left_layout->addStretch(1);
    // The stats column is added later with stretch 0 and a fixed width of 280, so this panel takes
    // the rest of the window's width.
    main_layout->addWidget(left, 3);
}

void OverviewPage::_setup_specs_brand() {
    auto* brand = new QFrame;
    brand->setFixedWidth(150);
    brand->setStyleSheet(styles::overview_brand_style());
    auto* brand_layout = new QVBoxLayout(brand);
    brand_layout->setContentsMargins(15, 20, 15, 20);
    brand_layout->setAlignment(Qt::AlignCenter);
    engine_label = new QLabel;
    engine_label->setFixedSize(100, 100);
    // The label is the movie's parent and destroys it, unlike the status movie, which the page
    // owns through status_movie_.
    auto* engine = new QMovie(to_qstring(assets::ENGINE_GIF), QByteArray(), engine_label);
    engine->setScaledSize(QSize(100, 100));
    engine_label->setMovie(engine);
    // When this step runs after the page was shown, showEvent found no engine_label to start, so
    // the movie is started here. On a hidden page it stays idle until run_pictures(true).
    if (isVisible()) engine->start();
    brand_layout->addStretch();
    brand_layout->addWidget(engine_label);
    brand_layout->addSpacing(8);
    brand_layout->addStretch();
    specs_layout_->addWidget(brand, 0);
}

void OverviewPage::_setup_specs_centre() {
    auto* centre = new QWidget;
    auto* centre_layout = new QVBoxLayout(centre);
    centre_layout->setContentsMargins(20, 15, 10, 15);
    centre_layout->setSpacing(8);
    sys_row =
        _create_spec_info_row(QString::fromUtf8("\U0001FA9F"), palette::info_sky, "OPERATING SYSTEM ", "Loading...");
    proc_row = _create_spec_info_row(QString::fromUtf8("\u2699\uFE0F"), palette::warning, "PROCESSOR", "Loading...");
    gfx_row = _create_spec_info_row(QString::fromUtf8("\U0001F3AE"), palette::indigo, "GRAPHICS", "Loading...");
    centre_layout->addWidget(sys_row);
    centre_layout->addWidget(proc_row);
    centre_layout->addWidget(gfx_row);
    centre_layout->addStretch();
    // Centre and right both have stretch 2 beside the fixed brand: in a card 750 wide, 150 go to
    // the brand and the other 600 are shared, normally 300 each.
    specs_layout_->addWidget(centre, 2);
}

void OverviewPage::_setup_specs_right() {
    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(10, 15, 20, 15);
    right_layout->setSpacing(8);
    ram_row = _create_spec_info_row(QString::fromUtf8("\U0001F4BE"), palette::violet, "RAM", "Loading...");
    storage_row = _create_spec_info_row(QString::fromUtf8("\U0001F4BD"), palette::info_sky, "STORAGE", "Loading...");
    mb_row = _create_spec_info_row(QString::fromUtf8("\U0001F4DF"), palette::success, "MOTHER BOARD", "Loading...");
    right_layout->addSpacing(4);
    right_layout->addWidget(ram_row);
    right_layout->addWidget(storage_row);
    // The stretch sits above the motherboard row and so pushes it to the bottom of the column.
    right_layout->addStretch();
    right_layout->addWidget(mb_row);
    specs_layout_->addWidget(right, 2);
}

// The count label comes from the caller, so refresh_data goes on writing to it through the page's
// member while the card merely places it.
QFrame* OverviewPage::_create_status_card(const QString& title, QLabel* count_label, const QString& glyph,
                                          palette::Colour accent) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("FeatureCard"));
    card->setFixedHeight(60);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(15, 5, 15, 5);
    layout->setSpacing(15);
    auto* icon = new QLabel(glyph);
    icon->setStyleSheet(styles::overview_stat_icon_style());
    auto* title_label = new QLabel(title);
    title_label->setStyleSheet(styles::overview_stat_title_style());
    count_label->setStyleSheet(styles::overview_stat_count_style(accent));
    layout->addWidget(icon);
    layout->addWidget(title_label);
    layout->addStretch();
    layout->addWidget(count_label);
    return card;
}

void OverviewPage::_setup_right_panel() {
    right_panel = new QFrame;
    right_panel->setObjectName(QStringLiteral("RightPanel"));
    right_panel->setFixedWidth(280);
    auto* layout = new QVBoxLayout(right_panel);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    auto* title = new QLabel(QStringLiteral("Your driver stats"));
    title->setStyleSheet(styles::overview_stats_title_style());
    auto* box = new QVBoxLayout;
    box->addWidget(_create_status_card(QStringLiteral("Up to date drivers"), uptodate_count_lbl,
                                       QString::fromUtf8("\u2705"), palette::success));
    box->addWidget(_create_status_card(QStringLiteral("Old/missing drivers"), old_count_lbl,
                                       QString::fromUtf8("\u26A0\uFE0F"), palette::caution));
    layout->addWidget(title);
    layout->addLayout(box);
    layout->addStretch();
    // Appended to main_layout after the left panel, which puts it on the right in left-to-right
    // layouts.
    main_layout->addWidget(right_panel, 0);
}

// The refresh goes before run_pictures because it replaces the status movie; the last call then
// also resumes the engine movie, which the refresh does not touch.
void OverviewPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    set_bottom_status(AppBottomMsgs::READY_STATUS);
    refresh_data();
    run_pictures(true);
}

// Decoding and scaling the animated pictures' frames kept a tenth of a
// processor busy: they only run while the page can be seen (another page
// shown or the window minimised hides it).
void OverviewPage::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    run_pictures(false);
}

// Safe to call at any stage of the build: a movie that does not exist yet is skipped. Hiding
// pauses instead of stopping, so the next show goes on from the same frame.
void OverviewPage::run_pictures(bool run) {
    for (QMovie* movie : {engine_label ? engine_label->movie() : nullptr, status_movie_.get()}) {
        if (!movie) continue;
        if (!run) {
            if (movie->state() == QMovie::Running) movie->setPaused(true);
        } else if (movie->state() == QMovie::Paused) {
            // A paused movie is resumed this way, while one that was created on a hidden page has
            // never run and needs start() below.
            movie->setPaused(false);
        } else if (movie->state() == QMovie::NotRunning) {
            movie->start();
        }
    }
}

// Called from a timer and from an event handler, and Qt does not support exceptions passing
// through its event loop, so standard exceptions end here.
void OverviewPage::refresh_data() {
    try {
        // A missing store takes the same path as a failed read. The three reads below come before
        // the first label is written, so a failing read leaves the counts and the verdict on
        // screen as they were.
        if (!database) throw std::runtime_error("no store");
        const auto scan = database->get_scan_data();
        const std::string scan_date = scan ? scan->scan_date : std::string();
        uptodate_drivers = database->get_updated_count();
        old_drivers = database->get_outdated_count();
        uptodate_count_lbl->setText(QString::number(uptodate_drivers));
        old_count_lbl->setText(QString::number(old_drivers));

        // The verdict rests on the two counts: 3 old and 12 current keep this text, 0 old and 12
        // current give the tick, and 0 and 0 read as no scan yet, still with the caution picture.
        QString text = QStringLiteral("Your PC has outdated drivers");
        std::string_view picture = assets::CAUTION_GIF;
        const bool all_current = old_drivers == 0 && uptodate_drivers > 0;
        if (all_current) {
            text = QStringLiteral("Your PC has up to date drivers");
            picture = assets::TICK_GIF;
        } else if (old_drivers == 0) {
            text = QStringLiteral("No scan performed yet");
        }
        status_text_label->setText(text);
        status_text_label->setStyleSheet(styles::overview_verdict_style(all_current));

        auto movie = std::make_unique<QMovie>(to_qstring(picture));
        movie->setScaledSize(QSize(75, 75));
        // The label is switched to the new movie before the assignment below destroys the previous
        // one, so it is not left showing a deleted movie.
        status_icon_widget->setMovie(movie.get());
        // The timer's refresh can come while the page is hidden; the movie then waits for
        // run_pictures(true).
        if (isVisible()) movie->start();
        status_movie_ = std::move(movie);  // the label never owns its movie

        if (!scan_date.empty()) {
            last_scan_date->setText(to_qstring(formatDateTime(scan_date)));
            next_scan_date->setText(to_qstring(getNextDate(scan_date)));
        } else {
            last_scan_date->setText(QStringLiteral("N/A"));
            next_scan_date->setText(QStringLiteral("N/A"));
        }
    } catch (const std::exception& e) {
        // A refresh that cannot read the store keeps what it showed; the next
        // show tries again. A row that cannot be written goes to the log file.
        record_store_event(database, std::string("Failed to refresh dashboard data: ") + e.what(), "WARNING",
                           "Dashboard Refresh");
        last_scan_date->setText(QStringLiteral("N/A"));
        next_scan_date->setText(QStringLiteral("N/A"));
    }
}

// A null extractor leaves the rows as they are. The explicit json selects the other overload,
// which does the work.
void OverviewPage::update_system_info_display(const SysInfoExtractor* extractor_instance) {
    if (!extractor_instance) return;
    update_system_info_display(json(extractor_instance->get_full_report()));
}

// Rows that are not built yet are still null, and _update_row_value skips them without an error.
void OverviewPage::update_system_info_display(const json& full_report) {
    const OverviewSpecs s = overview_specs(full_report);
    _update_row_value(sys_row, s.system);
    _update_row_value(proc_row, s.processor);
    _update_row_value(gfx_row, s.graphics);
    _update_row_value(ram_row, s.memory);
    _update_row_value(storage_row, s.storage, s.storage_tooltip);
    _update_row_value(mb_row, s.motherboard);
}

// Finds the value label by position, as _create_spec_info_row laid it out. Null comes back for a
// null frame, a frame without a layout, a second item that is not a layout, an empty column, or a
// last item that is not an ElidedLabel.
ElidedLabel* OverviewPage::row_value(QFrame* row_frame) {
    auto* row_layout = row_frame ? row_frame->layout() : nullptr;
    auto* column = row_layout && row_layout->count() > 1 ? row_layout->itemAt(1)->layout() : nullptr;
    if (!column || column->count() == 0) return nullptr;
    return qobject_cast<ElidedLabel*>(column->itemAt(column->count() - 1)->widget());
}

void OverviewPage::_update_row_value(QFrame* row_frame, const QString& value, const QString& tooltip) {
    ElidedLabel* label = row_value(row_frame);
    if (!label) return;
    label->setText(value);
    // Comes after setText, which has just set the tooltip to the value itself. An empty tooltip
    // argument keeps that one; the storage row passes its disk list instead.
    if (!tooltip.isEmpty()) label->setToolTip(tooltip);
}

}  // namespace quorvane
