#include "app/title_bar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "base/assets.h"
#include "base/config.h"
#include "core/qt_text.h"
#include "ui/page.h"
#include "ui/picture_cache.h"

namespace quorvane {

TitleBar::TitleBar(QWidget* window) : DragStrip(window) {
    setObjectName("TitleBar");
    setFixedHeight(42);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 0, 15, 0);

    app_icon = new QLabel(this);
    app_icon->setFixedSize(24, 24);
    const QImage picture = ui::take_picture({to_qstring(assets::APP_ICON_24_PNG), QSize()});
    if (!picture.isNull()) app_icon->setPixmap(QPixmap::fromImage(picture));
    row->addWidget(app_icon);

    title = new QLabel(QString::fromStdString(Config::APP_NAME), this);
    title->setObjectName("TitleLabel");
    QFont font("Segoe UI", 11);
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title);
    row->addStretch(1);

    side_menu_btn = new QPushButton(this);
    side_menu_btn->setObjectName("MenuButton");
    side_menu_btn->setIcon(QIcon(to_qstring(assets::MENU_ICON)));
    side_menu_btn->setIconSize(QSize(20, 20));
    side_menu_btn->setFixedSize(34, 28);
    connect(side_menu_btn, &QPushButton::clicked, this, [this] {
        // Only a window that has a right menu panel offers the toggle.
        if (auto* navigator = dynamic_cast<Navigator*>(window_.data())) navigator->toggle_right_sidebar();
    });
    row->addWidget(side_menu_btn);

    min_btn = new QPushButton(QString::fromUtf8("\u2014"), this);
    min_btn->setObjectName("WindowButton");
    min_btn->setFixedSize(34, 28);
    connect(min_btn, &QPushButton::clicked, this, [this] {
        if (window_) window_->showMinimized();
    });
    row->addWidget(min_btn);

    close_btn = add_close_button(row);
}

}  // namespace quorvane
