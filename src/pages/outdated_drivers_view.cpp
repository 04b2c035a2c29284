#include "pages/outdated_drivers_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "base/assets.h"
#include "base/text.h"
#include "core/database/database.h"
#include "core/qt_text.h"
#include "engine/update_record.h"
#include "pages/driver_item.h"
#include "ui/icons.h"
#include "ui/styles/styles.h"

namespace quorvane {

namespace {

QString text_of(const nlohmann::json& record, const char* name) {
    const auto it = record.find(name);
    return it != record.end() && it->is_string() ? to_qstring(it->get<std::string>()) : QString();
}

QLabel* named_label(const QString& text, const char* object_name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(object_name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* header_button(const QString& text, const char* object_name, const QString& glyph) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(object_name));
    button->setFixedSize(170, 38);
    button->setIcon(get_qta_icon(glyph));
    button->setIconSize(QSize(18, 18));
    return button;
}

QFrame* section_header() {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("SectionHeader"));
    frame->setFixedHeight(44);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 0, 12, 0);
    return frame;
}

}  // namespace

OutdatedDriversView::OutdatedDriversView(Database* database_, std::optional<std::int64_t> scan_id_, QWidget* parent)
    : QWidget(parent), database(database_), scan_id(scan_id_) {
    // Painted once, when complete, not after each of possibly thousands of rows.
    setUpdatesEnabled(false);
    try {
        _build_ui();
    } catch (...) {
        setUpdatesEnabled(true);
        throw;
    }
    setUpdatesEnabled(true);
    update();
}

void OutdatedDriversView::_build_ui() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    nlohmann::json updates = nlohmann::json::array();
    std::vector<nlohmann::json> drivers;
    if (database && scan_id) {
        if (auto response = database->get_scan_response(*scan_id); response && response->is_array())
            updates = std::move(*response);
        drivers = database->get_drivers_for_view(*scan_id);
    }
    for (const auto& entry : updates) {
        // A refused entry shows nothing of its own: its row reads as not lab-signed.
        const UpdateRecordParse parsed = parse_update_record(entry);
        if (!parsed.record) continue;
        const UpdateRecord& update = *parsed.record;
        const bool whql = update.is_whql.value_or(false);
        const QString device_id = to_qstring(update.device_id.value_or(""));
        if (!device_id.isEmpty()) whql_by_device_id.insert(device_id.toUpper(), whql);
        else
            whql_map.insert(to_qstring(update.device_name.value_or("")), whql);
    }

    std::vector<const nlohmann::json*> outdated, current;
    for (const auto& drv : drivers) {
        const auto flag = drv.find("is_outdated");
        (flag != drv.end() && flag->is_boolean() && flag->get<bool>() ? outdated : current).push_back(&drv);
    }
    const int outdated_count = static_cast<int>(outdated.size());

    column->addWidget(_create_header(outdated_count));

    auto* container = new QFrame;
    container->setObjectName(QStringLiteral("ListContainer"));
    auto* container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    scroll->setWidget(content);
    container_layout->addWidget(scroll);
    column->addWidget(container);

    outdated_checkboxes.clear();
    rows_.reserve(drivers.size());
    // Each section's rows share one holder that carries the row sheet once.
    // The holder joins the list before its rows, and each row is made inside
    // it: a widget that joins a styled tree later has the sheet applied again
    // to itself and all it holds.
    const QString row_sheet = styles::driver_item_style();
    auto add_rows = [&](const std::vector<const nlohmann::json*>& records, bool is_outdated) {
        auto* holder = new QWidget;
        holder->setStyleSheet(row_sheet);
        list->addWidget(holder);
        auto* rows = new QVBoxLayout(holder);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const nlohmann::json* drv : records) rows->addWidget(_create_driver_item(*drv, is_outdated, holder));
    };
    if (outdated_count > 0) {
        list->addWidget(_create_outdated_section_header(outdated_count));
        add_rows(outdated, true);
    }
    list->addWidget(_create_updated_header(static_cast<int>(current.size())));
    add_rows(current, false);
    list->addStretch(1);
}

QFrame* OutdatedDriversView::_create_header(int outdated_count) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("HeaderCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);

    auto* icon = new QLabel;
    icon->setFixedSize(64, 64);
    auto* movie =
        new QMovie(to_qstring(outdated_count == 0 ? assets::TICK_GIF : assets::CAUTION_GIF), QByteArray(), icon);
    movie->setScaledSize(QSize(52, 52));
    icon->setMovie(movie);
    movie->start();
    row->addWidget(icon);

    auto* text = new QVBoxLayout;
    text->addWidget(named_label(QStringLiteral("Scan Result"), "PageTitle"));
    if (outdated_count == 0)
        text->addWidget(named_label(QStringLiteral("All drivers are up to date!"), "SummaryTextGreen"));
    else
        text->addWidget(named_label(QStringLiteral("%1 outdated drivers found!").arg(outdated_count), "SummaryText"));
    row->addLayout(text, 3);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    if (outdated_count > 0) {
        QLabel* recommended = named_label(QStringLiteral("(Recommended)"), "RecommendedText");
        recommended->setAlignment(Qt::AlignRight);
        buttons->addWidget(recommended);
    }
    auto* button_row = new QHBoxLayout;
    button_row->setSpacing(10);
    rescan_button_ = header_button(QStringLiteral("  Scan Again"), "RescanBtn", QStringLiteral("mdi6.magnify-scan"));
    connect(rescan_button_, &QPushButton::clicked, this, &OutdatedDriversView::rescan_requested);
    button_row->addWidget(rescan_button_);
    if (outdated_count > 0) {
        update_all_button_ =
            header_button(QStringLiteral("  Update All"), "UpdateAllBtn", QStringLiteral("mdi6.arrow-up-bold-circle"));
        update_all_button_->setStyleSheet(styles::update_all_btn_style());
        connect(update_all_button_, &QPushButton::clicked, this, &OutdatedDriversView::update_all_clicked);
        button_row->addWidget(update_all_button_);
    }
    buttons->addLayout(button_row);
    row->addLayout(buttons, 0);
    row->setAlignment(buttons, Qt::AlignRight | Qt::AlignVCenter);
    return card;
}

QFrame* OutdatedDriversView::_create_outdated_section_header(int outdated_count) {
    QFrame* frame = section_header();
    auto* row = static_cast<QHBoxLayout*>(frame->layout());
    auto* box = new QCheckBox;
    select_all_cb = box;
    connect(box, &QCheckBox::stateChanged, this, &OutdatedDriversView::_toggle_select_all);
    row->addWidget(box);
    row->addWidget(named_label(QStringLiteral("OUTDATED DRIVERS (%1)").arg(outdated_count), "SectionHeaderLabel"));
    row->addStretch(1);
    return frame;
}

QFrame* OutdatedDriversView::_create_updated_header(int updated_count) {
    QFrame* frame = section_header();
    auto* row = static_cast<QHBoxLayout*>(frame->layout());
    row->addWidget(named_label(QStringLiteral("UP TO DATE DRIVERS (%1)").arg(updated_count), "SectionHeaderLabel"));
    row->addStretch(1);
    return frame;
}

// By the device's id: several devices can share one name (one row per processor core).
bool OutdatedDriversView::whql_of(const nlohmann::json& drv) const {
    const QString device_id = text_of(drv, "device_id").toUpper();
    if (const auto it = whql_by_device_id.constFind(device_id); !device_id.isEmpty() && it != whql_by_device_id.cend())
        return *it;
    return whql_map.value(text_of(drv, "device_name"), false);
}

DriverItem* OutdatedDriversView::_create_driver_item(const nlohmann::json& drv, bool outdated, QWidget* holder) {
    auto* item = new DriverItem(drv, outdated, whql_of(drv), holder, false);
    connect(item, &DriverItem::update_clicked, this, &OutdatedDriversView::update_clicked);
    connect(item, &DriverItem::update_requested, this, &OutdatedDriversView::update_requested);
    if (outdated) {
        outdated_checkboxes.emplace_back(item->checkbox);
        connect(item->checkbox, &QCheckBox::stateChanged, this, &OutdatedDriversView::_update_select_all_state);
    } else {
        item->checkbox->setEnabled(false);
    }
    rows_.push_back(item);
    return item;
}

void OutdatedDriversView::_toggle_select_all(int state) {
    for (const QPointer<QCheckBox>& box : outdated_checkboxes) {
        if (!box) continue;
        const QSignalBlocker quiet(box);
        box->setChecked(state == Qt::Checked);
    }
}

void OutdatedDriversView::_update_select_all_state() {
    if (outdated_checkboxes.empty() || !select_all_cb) return;
    const bool all = std::all_of(outdated_checkboxes.begin(), outdated_checkboxes.end(),
                                 [](const QPointer<QCheckBox>& box) { return box && box->isChecked(); });
    const QSignalBlocker quiet(select_all_cb);
    select_all_cb->setChecked(all);
}

}  // namespace quorvane
