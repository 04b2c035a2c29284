#include "app/right_menu_panel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/page_table.h"
#include "ui/page.h"
#include "base/assets.h"
#include "base/config.h"
#include "core/qt_text.h"
#include "platform/shell_open.h"
#include "ui/palette.h"
#include "ui/picture_cache.h"
#include "ui/styles/styles.h"

namespace quorvane {

namespace {

const QColor kLineColour = palette::panel_divider.color();

// The header strip, with its 1-px line along the bottom edge.
class MenuHeader : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(0, height() - 1, width(), 1, kLineColour);
    }
};

// The Settings page's tab set: the page itself when it is one, else a tab
// widget among its direct children.
QTabWidget* tabs_of(QWidget* page) {
    if (page == nullptr) return nullptr;
    if (auto* tabs = qobject_cast<QTabWidget*>(page)) return tabs;
    return page->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// A standard icon that the style makes at its first use. The style reads its
// pictures by content, which loads every image plugin; the panel is hidden
// until the user opens it, so that waits until the icon is first drawn.
class StyleIconEngine final : public QIconEngine {
public:
    StyleIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new StyleIconEngine(*this); }

private:
    const QIcon& icon() {
        if (!made_) {
            made_ = true;
            QStyle* style = style_ ? style_.data() : QApplication::style();
            icon_ = style->standardIcon(which_);
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    bool made_ = false;
    QIcon icon_;
};

QIcon standard_icon(QStyle* style, QStyle::StandardPixmap which) { return QIcon(new StyleIconEngine(style, which)); }

}  // namespace

CloseButton::CloseButton(QWidget* parent) : QPushButton(parent) {}

void CloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    // Fractional corners: QRect's bottom-right lies one pixel inside, which
    // would shrink the cross and move it off the middle.
    const QRectF r = QRectF(rect()).adjusted(CROSS_INSET, CROSS_INSET, -CROSS_INSET, -CROSS_INSET);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
}

RightSidebar::RightSidebar(QWidget* parent) : QFrame(parent), url_opener_(platform::open_with_default_handler) {
    setObjectName(QStringLiteral("RightSidebar"));
    setFixedWidth(PANEL_WIDTH);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(styles::right_panel_style());

    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    auto* header = new MenuHeader;
    header->setFixedHeight(HEADER_HEIGHT);
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(20, 0, 40, 0);
    auto* title = new QLabel(QStringLiteral("Menu"));
    title->setObjectName(QStringLiteral("MenuTitle"));
    close_button = new CloseButton;
    close_button->setFixedSize(30, 30);
    close_button->setCursor(Qt::PointingHandCursor);
    connect(close_button, &QPushButton::clicked, this, &RightSidebar::_close_sidebar);
    header_layout->addWidget(title, 0, Qt::AlignVCenter);
    header_layout->addStretch();
    header_layout->addWidget(close_button, 0, Qt::AlignVCenter);
    main_layout->addWidget(header);

    const auto url = [this](const std::string& address) { return [this, address] { _open_url(address); }; };
    QStyle* s = style();
    add_menu_item(
        create_action(QStringLiteral("Settings"), to_qstring(assets::RS_SETTINGS_ICON), [this] { open_settings(); }));
    add_separator();
    add_menu_item(create_action(QStringLiteral("Check for updates"), standard_icon(s, QStyle::SP_BrowserReload),
                                [this] { open_check_updates(); }));
    add_menu_item(create_action(QStringLiteral("Technical Support"), standard_icon(s, QStyle::SP_DialogHelpButton),
                                url(WebLinks::CONTACT_US)));
    add_menu_item(create_action(QStringLiteral("FAQs"), standard_icon(s, QStyle::SP_MessageBoxQuestion),
                                url(WebLinks::SUPPORT_LINK)));
    add_separator();
    add_menu_item(
        create_action(QStringLiteral("Website"), standard_icon(s, QStyle::SP_DriveNetIcon), url(WebLinks::HOME_PAGE)));
    add_menu_item(create_action(QStringLiteral("About Us"), standard_icon(s, QStyle::SP_MessageBoxInformation),
                                [this] { open_about(); }));
    add_separator();
    main_layout->addStretch();
}

QAction* RightSidebar::create_action(const QString& text, const QVariant& icon, std::function<void()> slot) {
    auto* action = new QAction(text, this);
    if (icon.typeId() == QMetaType::QString) {
        // Through the picture loader: a QIcon made from a file name would
        // load every image plugin on the GUI thread to find the PNG one.
        const QImage picture = ui::take_picture({icon.toString(), QSize(ICON_SIZE, ICON_SIZE)});
        if (!picture.isNull()) action->setIcon(QIcon(QPixmap::fromImage(picture)));
    } else if (icon.typeId() == QMetaType::QIcon) {
        action->setIcon(icon.value<QIcon>());
    }
    if (slot) connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    return action;
}

QPushButton* RightSidebar::add_menu_item(QAction* action) {
    auto* button = new QPushButton(action->icon(), action->text());
    button->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    main_layout->addWidget(button);
    return button;
}

QFrame* RightSidebar::add_separator() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(styles::right_panel_separator_style());
    main_layout->addWidget(line);
    return line;
}

Navigator* RightSidebar::main_window() const { return navigator_of(this); }

void RightSidebar::_open_page_route(std::string_view entry) {
    const std::optional<MenuTarget> target = menu_route(entry);
    Navigator* w = main_window();
    if (w && target) {
        w->switch_page(target->slot);
        // At once, so the page slides in already showing the tab.
        QStackedWidget* stack = w->page_stack();
        QTabWidget* tabs = stack && target->tab >= 0 ? tabs_of(stack->widget(target->slot)) : nullptr;
        if (tabs) tabs->setCurrentIndex(target->tab);
    }
    _close_sidebar();
}

void RightSidebar::open_settings() { _open_page_route("Settings"); }

void RightSidebar::open_about() { _open_page_route("About Us"); }

void RightSidebar::open_check_updates() {
    if (Navigator* w = main_window()) w->open_check_updates();
    _close_sidebar();
}

void RightSidebar::_open_url(const std::string& url) {
    // Nothing is reported when no browser starts.
    if (url_opener_) url_opener_(url);
    _close_sidebar();
}

void RightSidebar::_close_sidebar() {
    Navigator* w = main_window();
    // While it slides out the flag is already false: a second close must not bring it back.
    if (w != nullptr && w->right_sidebar_open()) w->toggle_right_sidebar();
}

}  // namespace quorvane
