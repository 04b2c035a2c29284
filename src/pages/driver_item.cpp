#include "pages/driver_item.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/qt_text.h"
#include "engine/driver_categorizer.h"
#include "pages/driver_cards.h"
#include "pages/installation_dialog.h"
#include "ui/icons.h"
#include "ui/palette.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QString text_of(const nlohmann::json& record, const char* name) {
    const auto it = record.find(name);
    return it != record.end() && it->is_string() ? to_qstring(it->get<std::string>()) : QString();
}

// The program's own card and notice, in place of whatever a test leaves unset.
DriverItem::DetailOpener with_defaults(DriverItem::DetailOpener open) {
    if (!open.card)
        open.card = [](QWidget* window, const nlohmann::json& data, bool outdated) -> QWidget* {
            if (outdated) return new DriverInfoModal(window, &data);
            return new DriverUpToDateModal(window, &data);
        };
    if (!open.install_notice) open.install_notice = run_install_notice;
    return open;
}

DriverItem::DetailOpener& opener() {
    static DriverItem::DetailOpener current = with_defaults({});
    return current;
}

// The category glyph with the status mark over its lower right part. Drawn
// once per category and status: a list holds thousands of rows.
QPixmap status_icon(const QString& glyph, bool outdated) {
    static QHash<QString, QPixmap> drawn;
    const QString key = glyph + (outdated ? QStringLiteral("|outdated") : QStringLiteral("|current"));
    if (const auto it = drawn.constFind(key); it != drawn.cend()) return *it;
    const QIcon icon =
        glyph_icon({{glyph, palette::white.color()},
                    {outdated ? QStringLiteral("mdi6.alert-circle") : QStringLiteral("mdi6.check-circle"),
                     (outdated ? palette::outdated : palette::success).color(), 0.45, QPointF(0.3, 0.3)}});
    return drawn.insert(key, icon.pixmap(QSize(36, 36))).value();
}

}  // namespace

WHQLBadge::WHQLBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(105, 26);
    setAttribute(Qt::WA_TranslucentBackground);
}

void WHQLBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    QPainterPath body;
    body.moveTo(4, 2);
    body.lineTo(w - 4, 2);
    body.lineTo(w - 1, h / 2);
    body.lineTo(w - 4, h - 2);
    body.lineTo(4, h - 2);
    body.lineTo(1, h / 2);
    body.closeSubpath();
    p.setPen(QPen(palette::badge_blue_border.color(), 1));
    p.setBrush(palette::badge_blue_fill.color());
    p.drawPath(body);

    p.setPen(Qt::NoPen);
    p.setBrush(palette::accent_light.color());
    p.drawEllipse(QPointF(15, 10), 7, 7);
    QPainterPath tails;
    tails.moveTo(10, 15);
    tails.lineTo(10, 23);
    tails.lineTo(15, 20);
    tails.lineTo(20, 23);
    tails.lineTo(20, 15);
    tails.closeSubpath();
    p.drawPath(tails);

    p.setPen(QPen(palette::white.color(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 10), QPointF(14, 12));
    p.drawLine(QPointF(14, 12), QPointF(18, 8));

    QFont font(QStringLiteral("Segoe UI"), 7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(palette::badge_blue_text.color());
    p.drawText(QRectF(25, 2, w - 31, h - 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("WHQL Certified"));
}

UptodateBadge::UptodateBadge(QWidget* parent) : QWidget(parent) {
    setFixedSize(100, 30);
    setAttribute(Qt::WA_TranslucentBackground);
}

void UptodateBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double cx = 17;
    const double cy = h / 2;
    p.setPen(QPen(palette::success.color(), 1.2));
    p.setBrush(palette::badge_green_fill.color());
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2, h / 2);

    p.setPen(Qt::NoPen);
    p.setBrush(palette::badge_green_mark.color());
    p.drawEllipse(QPointF(cx, cy), 9, 9);

    p.setPen(QPen(palette::white.color(), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(cx - 4, cy), QPointF(cx - 1, cy + 3));
    p.drawLine(QPointF(cx - 1, cy + 3), QPointF(cx + 4, cy - 4));

    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(palette::badge_green_text.color());
    p.drawText(QRectF(32, 0, w - 39, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Up to date"));
}

void DriverItem::set_detail_opener(DetailOpener next) { opener() = with_defaults(std::move(next)); }

const DriverItem::DetailOpener& DriverItem::detail_opener() { return opener(); }

QString DriverItem::get_display_name(const QString& name, int max_length) {
    if (name.isEmpty()) return {};
    const QList<uint> points = name.toUcs4();
    if (points.size() <= max_length) return name;
    const qsizetype keep = std::max(0, max_length - 3);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), keep) + QStringLiteral("...");
}

DriverItem::DriverItem(nlohmann::json driver_data_, bool is_outdated_, bool is_whql, QWidget* parent, bool own_style)
    : QFrame(parent), driver_data(std::move(driver_data_)), is_outdated(is_outdated_) {
    setObjectName(QStringLiteral("DriverItem"));
    setFixedHeight(76);
    const QString name = text_of(driver_data, "device_name");
    const QString installed = text_of(driver_data, "installed_version");
    const QString latest = text_of(driver_data, "latest_version");
    const QString glyph =
        to_qstring(DriverCategorizer::get_category_icon(text_of(driver_data, "category").toStdString()));
    const QString version_text = is_outdated ? installed + QStringLiteral(" \u2192 ") + latest : latest;
    if (own_style) setStyleSheet(styles::driver_item_style());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 20, 0);
    row->setSpacing(14);

    checkbox = new QCheckBox(this);
    checkbox->setFixedWidth(24);
    checkbox->setCursor(Qt::PointingHandCursor);
    if (is_outdated) row->addWidget(checkbox);
    else
        checkbox->hide();

    icon_label_ = new QLabel;
    icon_label_->setFixedSize(40, 40);
    icon_label_->setPixmap(status_icon(glyph, is_outdated));
    row->addWidget(icon_label_);

    auto* info = new QVBoxLayout;
    name_label_ = kit::plain_label(get_display_name(name), {.name = "DeviceName"});
    name_label_->setWordWrap(false);
    name_label_->setMinimumWidth(0);
    name_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A tooltip is taken as markup when it looks like it: the name goes in as escaped rich text.
    name_label_->setToolTip(name.isEmpty() ? QString() : Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal));
    info->addWidget(name_label_);
    auto* version_line = new QHBoxLayout;
    version_label_ = kit::plain_label(is_outdated ? QStringLiteral("Available:") : QStringLiteral("Current:"),
                                      {.name = "VersionLabel"});
    version_value_ = kit::plain_label(version_text, {.name = "VersionValue"});
    version_line->addWidget(version_label_);
    version_line->addWidget(version_value_);
    version_line->addStretch(1);
    info->addLayout(version_line);
    row->addLayout(info, 3);

    if (is_outdated) {
        auto* actions = new QVBoxLayout;
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(4);
        update_button_ = new QPushButton(QStringLiteral("Update"));
        update_button_->setObjectName(QStringLiteral("UpdateBtn"));
        update_button_->setFixedSize(90, 28);
        update_button_->setCursor(Qt::PointingHandCursor);
        connect(update_button_, &QPushButton::clicked, this, [this] { open_details(true); });
        actions->addWidget(update_button_, 0, Qt::AlignHCenter);
        actions->addSpacing(5);
        if (is_whql) {
            whql_badge_ = new WHQLBadge;
            actions->addWidget(whql_badge_, 0, Qt::AlignHCenter);
        }
        row->addLayout(actions, 0);
        row->setAlignment(actions, Qt::AlignCenter);
    } else {
        row->addStretch(1);
        uptodate_badge_ = new UptodateBadge;
        row->addWidget(uptodate_badge_, 0, Qt::AlignVCenter);
    }
}

void DriverItem::open_details(bool button_click) {
    const DetailOpener& open = opener();
    QWidget* main_window = window();
    if (!is_outdated || !button_click) {
        if (!open.card) return;
        const QPointer<DriverItem> self(this);
        QWidget* card = open.card(main_window, driver_data, is_outdated);
        if (!self) return;
        popup = card;
        if (auto* info = qobject_cast<DriverInfoModal*>(card))
            connect(info, &DriverInfoModal::update_requested, this, &DriverItem::update_requested);
        return;
    }
    emit update_clicked(driver_data);
}

void DriverItem::mousePressEvent(QMouseEvent* event) {
    // The press is handed on first: a card opened from here may delete this row.
    const bool left = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
    if (left) open_details(false);
}

}  // namespace quorvane
