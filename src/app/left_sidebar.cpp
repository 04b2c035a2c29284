#include "app/left_sidebar.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

#include "app/page_table.h"
#include "core/qt_text.h"
#include "ui/palette.h"
#include "ui/picture_cache.h"
#include "ui/styles/styles.h"

namespace quorvane {

namespace {

const QString TOGGLE_EXPANDED = QString::fromUtf8("\u2630");
const QString TOGGLE_COLLAPSED = QString::fromUtf8("\u203a");

}  // namespace

const std::vector<std::pair<std::string_view, std::string_view>>& MENU_ITEMS() {
    static const auto items = [] {
        std::vector<std::pair<std::string_view, std::string_view>> rows;
        for (const PageEntry& entry : page_table()) rows.emplace_back(entry.label, entry.icon);
        return rows;
    }();
    return items;
}

SidebarButton::SidebarButton(const QString& text, const QString& icon_path, QWidget* parent)
    : QPushButton(parent), _text(text), _icon_path(icon_path) {
    setObjectName("SidebarBtn");
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(82);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 8, 0, 8);
    _layout->setSpacing(2);
    _layout->setAlignment(Qt::AlignCenter);

    _icon_lbl = new QLabel(this);
    _icon_lbl->setObjectName("SidebarIconLbl");
    _icon_lbl->setFixedSize(40, 40);
    _icon_lbl->setAlignment(Qt::AlignCenter);
    // Clicks on the labels are clicks of the row.
    _icon_lbl->setAttribute(Qt::WA_TransparentForMouseEvents);

    _text_lbl = new QLabel(text, this);
    _text_lbl->setObjectName("SidebarBtnLabel");
    _text_lbl->setAlignment(Qt::AlignCenter);
    _text_lbl->setAttribute(Qt::WA_TransparentForMouseEvents);

    _layout->addWidget(_icon_lbl, 0, Qt::AlignHCenter);
    _layout->addWidget(_text_lbl, 0, Qt::AlignHCenter);

    _update_icon_style();
    _refresh_style();
}

void SidebarButton::set_selected(bool selected) {
    _selected = selected;
    _refresh_style();
}

void SidebarButton::set_collapsed(bool collapsed) {
    _collapsed = collapsed;
    _text_lbl->setVisible(!collapsed);
    _update_icon_style();
    _refresh_style();
}

void SidebarButton::_update_icon_style() {
    if (_text == "Overview") {
        _icon_lbl->setStyleSheet(styles::sidebar_icon_style(_collapsed ? 0 : 10));
    } else {
        _icon_lbl->setStyleSheet(styles::sidebar_icon_style());
    }
}

void SidebarButton::_refresh_style() {
    setStyleSheet(styles::sidebar_button_style(_selected));
    // The picture never changes: it is decoded and scaled once per path.
    if (!_icon_lbl->pixmap().isNull()) return;
    const QString key = _icon_path + "@24";
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        const QImage picture = ui::take_picture({_icon_path, QSize(24, 24)});
        if (picture.isNull()) return;
        scaled = QPixmap::fromImage(picture);
        QPixmapCache::insert(key, scaled);
    }
    _icon_lbl->setPixmap(scaled);
}

LeftSidebar::LeftSidebar() {
    setObjectName("SidebarContainer");
    setFixedWidth(SIDEBAR_EXPANDED_W);
    setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);

    _toggle_btn = new QPushButton(TOGGLE_EXPANDED);
    _toggle_btn->setObjectName("SidebarToggle");
    _toggle_btn->setFixedHeight(40);
    _toggle_btn->setCursor(Qt::PointingHandCursor);
    _toggle_btn->setStyleSheet(styles::sidebar_toggle_style());
    connect(_toggle_btn, &QPushButton::clicked, this, [this] { _toggle(); });
    layout->addWidget(_toggle_btn);

    // The rows are taller together than the column (600 px against 538): the
    // rows may shrink evenly, the gaps go first.
    for (size_t i = 0; i < MENU_ITEMS().size(); ++i) {
        auto* button = new SidebarButton(to_qstring(MENU_ITEMS()[i].first), to_qstring(MENU_ITEMS()[i].second));
        button->setMinimumHeight(66);
        button->setMaximumHeight(82);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const int row = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, row] { _select(row, true); });
        _buttons.push_back(button);
        layout->addWidget(button);
    }
    layout->addStretch(1);

    _buttons[0]->set_selected(true);

    _overlay = new QWidget(this);
    _overlay->setStyleSheet(styles::sidebar_overlay_style());
    _overlay->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    _overlay->setGeometry(rect());
    _overlay->hide();
}

void LeftSidebar::setCurrentRow(int index) { _select(index, false); }

void LeftSidebar::_select(int index, bool announce) {
    if (index == _current_row || index < 0 || index >= static_cast<int>(_buttons.size())) return;
    _buttons[static_cast<size_t>(_current_row)]->set_selected(false);
    _current_row = index;
    _buttons[static_cast<size_t>(index)]->set_selected(true);
    if (announce) emit currentRowChanged(index);
}

void LeftSidebar::_toggle() {
    _collapsed = !_collapsed;
    setFixedWidth(_collapsed ? SIDEBAR_COLLAPSED_W : SIDEBAR_EXPANDED_W);
    _toggle_btn->setText(_collapsed ? TOGGLE_COLLAPSED : TOGGLE_EXPANDED);
    for (auto* button : _buttons) button->set_collapsed(_collapsed);
}

void LeftSidebar::block_interaction() {
    _overlay->setGeometry(rect());
    _overlay->show();
    _overlay->raise();
}

void LeftSidebar::unblock_interaction() { _overlay->hide(); }

void LeftSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette::sidebar_bg.color());
}

void LeftSidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _overlay->setGeometry(rect());
}

}  // namespace quorvane
