#include "ui/bottom_ribbon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "base/config.h"
#include "platform/shell_open.h"
#include "ui/styles/styles.h"

namespace quorvane {

BottomRibbon::BottomRibbon(QWidget* parent) : QWidget(parent) {
    setObjectName("BottomRibbon");
    setFixedHeight(40);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);

    auto* left = new QWidget(this);

    auto* help_group = new QWidget(this);
    auto* help_layout = new QHBoxLayout(help_group);
    help_layout->setContentsMargins(0, 0, 0, 0);
    help_layout->setSpacing(6);
    help_layout->setAlignment(Qt::AlignCenter);
    auto* help_label = new QLabel(QStringLiteral("Need help installing drivers?"), help_group);
    help_label->setAlignment(Qt::AlignCenter);
    help_label->setStyleSheet(styles::help_label_style());
    help_button_ = new QPushButton(QStringLiteral("Ask experts"), help_group);
    help_button_->setCursor(Qt::PointingHandCursor);
    help_button_->setStyleSheet(styles::ask_btn_style());
    help_layout->addWidget(help_label);
    help_layout->addWidget(help_button_);
    connect(help_button_, &QPushButton::clicked, this, [] {
        // The outcome of the request is not the status line's concern.
        platform::open_with_default_handler(WebLinks::SUPPORT_LINK);
    });

    auto* status_group = new QWidget(this);
    auto* status_layout = new QHBoxLayout(status_group);
    status_layout->setContentsMargins(0, 0, 0, 0);
    status_layout->setSpacing(6);
    status_title_ = new QLabel(QStringLiteral("Status:"), status_group);
    status_title_->setObjectName("BottomStatusTitle");
    status_value_ = new QLabel(QStringLiteral("Ready"), status_group);
    status_value_->setObjectName("BottomStatusValue");
    status_value_->setTextFormat(Qt::PlainText);
    status_value_->setProperty("state", QStringLiteral("normal"));
    status_layout->addStretch();
    status_layout->addWidget(status_title_);
    status_layout->addWidget(status_value_);

    layout->addWidget(left, 1);
    layout->addWidget(help_group, 1);
    layout->addWidget(status_group, 1);
}

void BottomRibbon::set_status(const QString& text, const QString& state) {
    status_value_->setText(text);
    status_value_->setProperty("state", state);
    status_value_->style()->unpolish(status_value_);
    status_value_->style()->polish(status_value_);
}

}  // namespace quorvane
