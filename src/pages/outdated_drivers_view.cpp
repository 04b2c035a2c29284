#include "pages/outdated_drivers_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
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
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

constexpr int ROW_HEIGHT = 76;

QString text_of(const nlohmann::json& record, const char* name) {
    const auto it = record.find(name);
    return it != record.end() && it->is_string() ? to_qstring(it->get<std::string>()) : QString();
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

// The rows of one section, stacked as a column layout with no spacing would
// place them; it carries the row sheet once for all of them.
class RowSection : public QWidget {
public:
    RowSection(OutdatedDriversView* view, int first, int count) : view_(view), first_(first) {
        setFixedHeight(count * ROW_HEIGHT);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (QObject* child : children())
            if (auto* row = qobject_cast<DriverItem*>(child)) row->resize(width(), ROW_HEIGHT);
    }
    bool focusNextPrevChild(bool next) override {
        for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
            if (auto* row = qobject_cast<DriverItem*>(w)) {
                view_->reach_neighbour(first_ + row->y() / ROW_HEIGHT, next);
                break;
            }
        return QWidget::focusNextPrevChild(next);
    }

private:
    OutdatedDriversView* view_;
    int first_;
};

OutdatedDriversView::OutdatedDriversView(Database* database_, std::optional<std::int64_t> scan_id_, QWidget* parent)
    : QWidget(parent), database(database_), scan_id(scan_id_) {
    // Painted once, when complete.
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

    // Outdated rows first, each group in the stored order.
    const auto outdated_of = [](const nlohmann::json& drv) {
        const auto flag = drv.find("is_outdated");
        return flag != drv.end() && flag->is_boolean() && flag->get<bool>();
    };
    std::stable_partition(drivers.begin(), drivers.end(), outdated_of);
    rows_.reserve(drivers.size());
    for (auto& drv : drivers) {
        const bool outdated = outdated_of(drv);
        outdated_count_ += outdated;
        const bool whql = whql_of(drv);
        rows_.push_back({std::move(drv), outdated, whql});
    }
    const int current_count = row_count() - outdated_count_;

    column->addWidget(_create_header(outdated_count_));

    auto* container = new QFrame;
    container->setObjectName(QStringLiteral("ListContainer"));
    auto* container_layout = new QVBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(0);
    scroll_ = new QScrollArea;
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    scroll_->setWidget(content);
    container_layout->addWidget(scroll_);
    column->addWidget(container);

    // Each section's rows share one holder that carries the row sheet once;
    // a row made later inside it takes the sheet without a sheet of its own.
    const QString row_sheet = styles::driver_item_style();
    auto add_section = [&](int first, int count) {
        auto* holder = new RowSection(this, first, count);
        holder->setStyleSheet(row_sheet);
        holder->installEventFilter(this);
        list->addWidget(holder);
        return holder;
    };
    if (outdated_count_ > 0) {
        list->addWidget(_create_outdated_section_header(outdated_count_));
        outdated_holder_ = add_section(0, outdated_count_);
    }
    list->addWidget(_create_updated_header(current_count));
    current_holder_ = add_section(outdated_count_, current_count);
    list->addStretch(1);
    content->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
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
    text->addWidget(kit::plain_label(QStringLiteral("Scan Result"), {.name = "PageTitle"}));
    if (outdated_count == 0)
        text->addWidget(kit::plain_label(QStringLiteral("All drivers are up to date!"), {.name = "SummaryTextGreen"}));
    else
        text->addWidget(kit::plain_label(QStringLiteral("%1 outdated drivers found!").arg(outdated_count),
                                         {.name = "SummaryText"}));
    row->addLayout(text, 3);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    if (outdated_count > 0) {
        buttons->addWidget(kit::plain_label(QStringLiteral("(Recommended)"),
                                            {.name = "RecommendedText", .alignment = Qt::AlignRight}));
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
    connect(box, &QCheckBox::stateChanged, this, [this](int state) { on_select_all(state == Qt::Checked); });
    row->addWidget(box);
    row->addWidget(
        kit::plain_label(QStringLiteral("OUTDATED DRIVERS (%1)").arg(outdated_count), {.name = "SectionHeaderLabel"}));
    row->addStretch(1);
    return frame;
}

QFrame* OutdatedDriversView::_create_updated_header(int updated_count) {
    QFrame* frame = section_header();
    auto* row = static_cast<QHBoxLayout*>(frame->layout());
    row->addWidget(
        kit::plain_label(QStringLiteral("UP TO DATE DRIVERS (%1)").arg(updated_count), {.name = "SectionHeaderLabel"}));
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

QWidget* OutdatedDriversView::holder_of(int index, int& place) const {
    const bool outdated = index < outdated_count_;
    place = outdated ? index : index - outdated_count_;
    return outdated ? outdated_holder_ : current_holder_;
}

DriverItem* OutdatedDriversView::_create_driver_item(int index) {
    Row& entry = rows_[static_cast<std::size_t>(index)];
    int place = 0;
    QWidget* holder = holder_of(index, place);
    auto* item = new DriverItem(entry.data, entry.outdated, entry.whql, holder, false);
    connect(item, &DriverItem::update_clicked, this, &OutdatedDriversView::update_clicked);
    connect(item, &DriverItem::update_requested, this, &OutdatedDriversView::update_requested);
    item->setGeometry(0, place * ROW_HEIGHT, holder->width(), ROW_HEIGHT);
    if (entry.outdated) {
        item->checkbox->setChecked(entry.checked);
        connect(item->checkbox, &QCheckBox::stateChanged, this,
                [this, index](int state) { on_row_box(index, state == Qt::Checked); });
        // In the focus chain after the nearest earlier row that has a widget.
        QWidget* before = select_all_cb;
        for (int i = index - 1; i >= 0; --i)
            if (const DriverItem* earlier = rows_[static_cast<std::size_t>(i)].widget) {
                before = earlier->update_button();
                break;
            }
        if (before) QWidget::setTabOrder(before, item->checkbox);
        QWidget::setTabOrder(item->checkbox, item->update_button());
    } else {
        item->checkbox->setEnabled(false);
    }
    entry.widget = item;
    if (holder->isVisible()) item->show();
    return item;
}

DriverItem* OutdatedDriversView::row(int index) {
    if (index < 0 || index >= row_count()) return nullptr;
    DriverItem* widget = rows_[static_cast<std::size_t>(index)].widget;
    return widget ? widget : _create_driver_item(index);
}

std::vector<DriverItem*> OutdatedDriversView::rows() {
    std::vector<DriverItem*> out;
    out.reserve(rows_.size());
    for (int i = 0; i < row_count(); ++i) out.push_back(row(i));
    return out;
}

bool OutdatedDriversView::is_checked(int index) const {
    return index >= 0 && index < row_count() && rows_[static_cast<std::size_t>(index)].checked;
}

void OutdatedDriversView::show_rows_in_view() {
    QWidget* viewport = scroll_->viewport();
    if (!viewport->isVisible()) return;
    for (QWidget* holder : {outdated_holder_, current_holder_}) {
        if (!holder || holder->height() == 0) continue;
        const QRect seen = QRect(holder->mapFrom(viewport, QPoint(0, 0)), viewport->size()) & holder->rect();
        if (seen.isEmpty()) continue;
        const int first = holder == outdated_holder_ ? 0 : outdated_count_;
        for (int place = seen.top() / ROW_HEIGHT; place <= seen.bottom() / ROW_HEIGHT; ++place) row(first + place);
    }
}

void OutdatedDriversView::reach_neighbour(int index, bool next) {
    const int neighbour = next ? index + 1 : index - 1;
    // Only outdated rows take the focus.
    if (neighbour >= 0 && neighbour < outdated_count_) row(neighbour);
}

bool OutdatedDriversView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            show_rows_in_view();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void OutdatedDriversView::on_row_box(int index, bool ticked) {
    rows_[static_cast<std::size_t>(index)].checked = ticked;
    if (!select_all_cb) return;
    const bool all =
        std::all_of(rows_.begin(), rows_.begin() + outdated_count_, [](const Row& r) { return r.checked; });
    const QSignalBlocker quiet(select_all_cb);
    select_all_cb->setChecked(all);
}

void OutdatedDriversView::on_select_all(bool ticked) {
    for (int i = 0; i < outdated_count_; ++i) {
        Row& entry = rows_[static_cast<std::size_t>(i)];
        entry.checked = ticked;
        if (!entry.widget) continue;
        const QSignalBlocker quiet(entry.widget->checkbox);
        entry.widget->checkbox->setChecked(ticked);
    }
}

}  // namespace quorvane
