#include "pages/driver_cards.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/assets.h"
#include "core/qt_text.h"
#include "pages/installation_dialog.h"
#include "ui/icons.h"
#include "ui/palette.h"
#include "ui/picture_cache.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QLabel* glyph_label(const QString& glyph, const QColor& color, int side) {
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(styles::transparent_bg());
    label->setPixmap(glyph_icon({{glyph, color}}).pixmap(side, side));
    return label;
}

}  // namespace

QString card_text(const nlohmann::json& record, const char* key, const QString& fallback) {
    const auto it = record.find(key);
    if (it == record.end()) return fallback;
    if (it->is_null()) return {};
    return one_line(it->is_string() ? to_qstring(it->get<std::string>()) : to_qstring(it->dump()));
}

QString card_driver_name(const nlohmann::json& record) {
    for (const char* key : {"device_name", "name"}) {
        const auto it = record.find(key);
        if (it != record.end() && it->is_string() && !it->get<std::string>().empty())
            return one_line(to_qstring(it->get<std::string>()));
    }
    return QStringLiteral("Unknown Driver");
}

DriverCardBase::DriverCardBase(QWidget* parent, const nlohmann::json* record)
    : QWidget(parent), driver_data(record && record->is_object() ? *record : nlohmann::json::object()) {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("CardOverlay"));
    setStyleSheet(styles::card_overlay_style());
    if (parent) setGeometry(parent->rect());
}

QWidget* DriverCardBase::make_card(int width, int height) {
    card = new QWidget(this);
    card->setObjectName(QStringLiteral("MainCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setFixedSize(width, height);
    card->move((this->width() - width) / 2, (this->height() - height) / 2);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 8);
    shadow->setColor(palette::black.color(220));
    card->setGraphicsEffect(shadow);
    return card;
}

QWidget* DriverCardBase::make_header(int height, int right_margin, QWidget* title, const QString& style) {
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("CardHeader"));
    header->setFixedHeight(height);
    header->setStyleSheet(style);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, right_margin, 0);
    row->setSpacing(0);
    auto* icon = new QLabel;
    icon->setFixedSize(30, 30);
    icon->setStyleSheet(styles::transparent_bg());
    const QImage picture = ui::load_picture({to_qstring(assets::APP_ICON_PNG), QSize(30, 30)});
    if (!picture.isNull()) icon->setPixmap(QPixmap::fromImage(picture));
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(title, 1);
    close_btn_ = new QPushButton(QStringLiteral("\u2715"));
    close_btn_->setObjectName(QStringLiteral("closeBtn"));
    close_btn_->setFixedSize(40, 22);
    close_btn_->setCursor(Qt::PointingHandCursor);
    close_btn_->setStyleSheet(styles::modal_close_btn_style());
    connect(close_btn_, &QPushButton::clicked, this, &DriverCardBase::close_modal);
    row->addWidget(close_btn_);
    return header;
}

void DriverCardBase::open(QWidget* first) {
    show();
    raise();
    if (first) first->setFocus(Qt::OtherFocusReason);
}

void DriverCardBase::close_modal() { hide(); }

// Tab and Backtab cycle through the card's own buttons, never the window beneath.
bool DriverCardBase::focusNextPrevChild(bool next) {
    QList<QWidget*> chain;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(this) && w->isEnabled()) chain.append(w);
    if (chain.isEmpty()) return true;
    const qsizetype at = chain.indexOf(focusWidget());
    const qsizetype n = chain.size();
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : n - 1)) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Whatever the card's own widgets leave stops here, so nothing beneath takes it.
void DriverCardBase::mousePressEvent(QMouseEvent* event) { event->accept(); }
void DriverCardBase::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void DriverCardBase::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void DriverCardBase::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void DriverCardBase::wheelEvent(QWheelEvent* event) { event->accept(); }
void DriverCardBase::keyPressEvent(QKeyEvent* event) { event->accept(); }

// ---- The outdated driver's card ------------------------------------------------

DriverInfoModal::DriverInfoModal(QWidget* parent, const nlohmann::json* record) : DriverCardBase(parent, record) {
    build_modal_card();
    open(quick_update_btn);
}

void DriverInfoModal::build_modal_card() {
    make_card(500, 380);
    card->setStyleSheet(styles::drv_modal_card_style());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titles = new QWidget;
    titles->setStyleSheet(styles::transparent_bg());
    auto* title_column = new QVBoxLayout(titles);
    title_column->setContentsMargins(0, 0, 0, 0);
    title_column->setSpacing(2);
    title_column->setAlignment(Qt::AlignVCenter);
    const QString name = card_driver_name(driver_data);
    name_label = kit::plain_label(name, {.sheet = styles::info_card_name_style()});
    name_label->setWordWrap(false);
    // One line whatever its length: a long name is cut at the card's edge, whole in its tooltip.
    name_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_label->setToolTip(Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal));
    subtitle_label =
        kit::plain_label(QStringLiteral("CATEGORY: ") +
                             card_text(driver_data, "category", QStringLiteral("Hardware Component")).toUpper(),
                         {.sheet = styles::info_card_category_style()});
    title_column->addWidget(name_label);
    title_column->addWidget(subtitle_label);
    column->addWidget(make_header(60, 20, titles, styles::info_card_header_style()));

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(1);
    separator->setStyleSheet(styles::card_rule_style());
    column->addWidget(separator);

    auto* body = new QFrame;
    body->setObjectName(QStringLiteral("CardBody"));
    body->setStyleSheet(styles::info_card_body_style());
    auto* body_column = new QVBoxLayout(body);
    body_column->setContentsMargins(25, 20, 25, 20);
    body_column->setSpacing(15);

    auto* compare = new QFrame;
    compare->setObjectName(QStringLiteral("ComparisonCard"));
    compare->setStyleSheet(styles::drv_modal_compare_card_style());
    auto* compare_column = new QVBoxLayout(compare);
    compare_column->setContentsMargins(18, 18, 18, 18);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    grid->setHorizontalSpacing(30);
    const QString heading_style = styles::card_heading_style();
    const QString row_style = styles::info_card_row_style();
    const QString value_style = styles::info_card_value_style();
    const QString latest_style = styles::info_card_latest_style();
    int col = 0;
    for (const char* heading : {"VERSION", "CURRENT", "AVAILABLE"})
        grid->addWidget(kit::plain_label(heading, {.sheet = heading_style}), 0, col++);
    const QString na = QStringLiteral("N/A");
    const char* row_names[] = {"Driver Version", "Release Date", "Publisher"};
    for (int r = 0; r < 3; ++r) grid->addWidget(kit::plain_label(row_names[r], {.sheet = row_style}), r + 1, 0);
    value_labels[0] = kit::plain_label(card_text(driver_data, "installed_version", na), {.sheet = value_style});
    value_labels[1] = kit::plain_label(card_text(driver_data, "latest_version", na), {.sheet = latest_style});
    value_labels[2] = kit::plain_label(card_text(driver_data, "driver_date", na), {.sheet = value_style});
    value_labels[3] = kit::plain_label(card_text(driver_data, "update_date", na), {.sheet = value_style});
    value_labels[4] = kit::plain_label(card_text(driver_data, "publisher", na), {.sheet = value_style});
    grid->addWidget(value_labels[0], 1, 1);
    grid->addWidget(value_labels[1], 1, 2);
    grid->addWidget(value_labels[2], 2, 1);
    grid->addWidget(value_labels[3], 2, 2);
    grid->addWidget(value_labels[4], 3, 1, 1, 2);
    compare_column->addLayout(grid);
    compare_column->addSpacing(5);

    auto* status_box = new QFrame;
    status_box->setObjectName(QStringLiteral("StatusBox"));
    status_box->setFixedHeight(32);
    status_box->setStyleSheet(styles::info_card_status_box_style());
    auto* status_row = new QHBoxLayout(status_box);
    status_row->setContentsMargins(10, 0, 10, 0);
    status_row->addWidget(glyph_label(QStringLiteral("mdi6.alert-decagram"), palette::alert_orange.color(), 14));
    status_label = kit::plain_label(
        QStringLiteral("STATUS: OUTDATED (") +
            card_text(driver_data, "update_status", QStringLiteral("Action Required")).toUpper() + QStringLiteral(")"),
        {.sheet = styles::info_card_status_style()});
    status_row->addWidget(status_label);
    status_row->addStretch(1);
    compare_column->addWidget(status_box);
    body_column->addWidget(compare);

    quick_update_btn = new QPushButton(QStringLiteral("Quick Update"));
    quick_update_btn->setFixedHeight(40);
    quick_update_btn->setCursor(Qt::PointingHandCursor);
    quick_update_btn->setStyleSheet(styles::drv_modal_upd_btn_style());
    connect(quick_update_btn, &QPushButton::clicked, this, &DriverInfoModal::_on_quick_update_clicked);
    body_column->addWidget(quick_update_btn);
    column->addWidget(body, 1);
}

void DriverInfoModal::_on_quick_update_clicked() {
    // The notice runs its own event loop, in which this card's window may go.
    const QPointer<DriverInfoModal> self(this);
    const bool accepted = run_install_notice(parentWidget());
    if (!accepted || !self) return;
    emit update_requested(driver_data);
    if (self) close_modal();
}

// ---- The up-to-date driver's card ----------------------------------------------

DriverUpToDateModal::DriverUpToDateModal(QWidget* parent, const nlohmann::json* record)
    : DriverCardBase(parent, record) {
    build_modal_card();
    open(done_btn);
}

void DriverUpToDateModal::build_modal_card() {
    make_card(650, 400);
    card->setStyleSheet(styles::uptodate_card_style());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel* title = kit::plain_label(QStringLiteral("Vantrelle \u2014 Driver Details"),
                                     {.sheet = styles::uptodate_card_title_style()});
    column->addWidget(make_header(50, 15, title, styles::uptodate_card_header_style()));

    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("CardContent"));
    content->setStyleSheet(styles::uptodate_card_content_style());
    auto* panels = new QHBoxLayout(content);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);

    auto* left = new QFrame;
    left->setObjectName(QStringLiteral("LeftPanel"));
    left->setFixedWidth(200);
    left->setStyleSheet(styles::uptodate_card_left_style());
    auto* left_column = new QVBoxLayout(left);
    left_column->setSpacing(15);
    left_column->setAlignment(Qt::AlignCenter);
    auto* disc = new QFrame;
    disc->setObjectName(QStringLiteral("CheckDisc"));
    disc->setFixedSize(100, 100);
    disc->setStyleSheet(styles::check_disc_style());
    auto* disc_box = new QVBoxLayout(disc);
    disc_box->setAlignment(Qt::AlignCenter);
    disc_box->addWidget(glyph_label(QStringLiteral("mdi6.check-decagram"), palette::success.color(), 60), 0,
                        Qt::AlignCenter);
    left_column->addWidget(disc, 0, Qt::AlignHCenter);
    QLabel* pill = kit::plain_label(QStringLiteral("SECURE"), {.sheet = styles::secure_pill_style()});
    pill->setAlignment(Qt::AlignCenter);
    // Twice its corner radius high, so its ends are half circles: a radius above half
    // the height is not drawn at all, and the pill's own text leaves it 18 px high.
    pill->setFixedHeight(20);
    left_column->addWidget(pill, 0, Qt::AlignHCenter);
    left_column->addSpacing(10);
    QLabel* note = kit::plain_label(QStringLiteral("Driver is up to date"), {.sheet = styles::uptodate_note_style()});
    note->setAlignment(Qt::AlignCenter);
    left_column->addWidget(note, 0, Qt::AlignHCenter);
    panels->addWidget(left);

    auto* right = new QFrame;
    right->setObjectName(QStringLiteral("RightPanel"));
    right->setStyleSheet(styles::uptodate_card_right_style());
    auto* right_column = new QVBoxLayout(right);
    right_column->setContentsMargins(30, 25, 30, 30);
    right_column->setSpacing(15);
    category_label =
        kit::plain_label(card_text(driver_data, "category", QStringLiteral("Hardware Component")).toUpper(),
                         {.sheet = styles::uptodate_card_category_style()});
    right_column->addWidget(category_label);
    name_label = kit::plain_label(card_driver_name(driver_data), {.sheet = styles::uptodate_card_name_style()});
    name_label->setWordWrap(true);
    right_column->addWidget(name_label);

    auto* table = new QFrame;
    table->setObjectName(QStringLiteral("PropertyTable"));
    table->setStyleSheet(styles::property_table_style());
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setVerticalSpacing(12);
    grid->setHorizontalSpacing(40);
    const QString heading_style = styles::card_heading_style();
    grid->addWidget(kit::plain_label(QStringLiteral("PROPERTY"), {.sheet = heading_style}), 0, 0);
    grid->addWidget(kit::plain_label(QStringLiteral("CURRENT STATUS"), {.sheet = heading_style}), 0, 1);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(styles::card_rule_style());
    grid->addWidget(rule, 1, 0, 1, 2);
    const QString name_style = styles::property_name_style();
    const QString value_style = styles::property_value_style();
    const struct {
        const char* name;
        const char* key;
        const char* fallback;
    } rows[] = {{"Version", "installed_version", "1.0.0.0"},
                {"Release Date", "driver_date", "Not Available"},
                {"Publisher", "publisher", "Standard System"}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(kit::plain_label(QLatin1String(rows[r].name), {.sheet = name_style}), r + 2, 0);
        value_labels[r] = kit::plain_label(card_text(driver_data, rows[r].key, QLatin1String(rows[r].fallback)),
                                           {.sheet = value_style});
        grid->addWidget(value_labels[r], r + 2, 1);
    }
    grid->setColumnStretch(1, 1);
    right_column->addWidget(table);
    right_column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    done_btn = new QPushButton(QStringLiteral("Done"));
    done_btn->setFixedSize(100, 36);
    done_btn->setCursor(Qt::PointingHandCursor);
    done_btn->setStyleSheet(styles::uptodate_done_btn_style());
    connect(done_btn, &QPushButton::clicked, this, &DriverCardBase::close_modal);
    footer->addWidget(done_btn);
    right_column->addLayout(footer);
    panels->addWidget(right, 1);
    column->addWidget(content, 1);
}

}  // namespace quorvane
