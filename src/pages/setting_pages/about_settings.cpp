#include "pages/setting_pages/about_settings.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/config.h"
#include "core/qt_text.h"
#include "pages/setting_pages/settings_form.h"

namespace quorvane {

namespace {

QLabel* text_label(const QString& text, int points, const QString& colour, bool bold = false) {
    auto* label = new QLabel(text);
    QFont font(QStringLiteral("Segoe UI"), points);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

}  // namespace

AboutSettings::AboutSettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContentArea"));
    const QString name = to_qstring(Config::APP_NAME);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop);

    auto* heading = text_label(name, 20, QStringLiteral("white"), true);
    heading->setTextFormat(Qt::PlainText);
    auto* description = text_label(name + QStringLiteral(" improves system performance by updating outdated system "
                                                         "drivers which may lead to crashes, data & performance loss."),
                                   10, QStringLiteral("#d6dbe6"));
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    auto* version = text_label(QStringLiteral("Current version: ") + to_qstring(Config::APP_VERSION), 10,
                               QStringLiteral("#aab4c8"));
    version->setTextFormat(Qt::PlainText);

    const QString email = to_qstring(WebLinks::SUPPORT_EMAIL).toHtmlEscaped();
    support_label = text_label(
        QStringLiteral("<b>Support email:</b> <a href=\"mailto:%1\" style=\"color: #ffffff;\">%1</a>").arg(email), 10,
        QStringLiteral("#ffffff"));
    support_label->setTextFormat(Qt::RichText);
    support_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Links go through the opener, not straight to the desktop.
    support_label->setOpenExternalLinks(false);
    connect(support_label, &QLabel::linkActivated, this, [this](const QString& link) { open_url(link.toStdString()); });

    auto* warning = text_label(
        QStringLiteral("<b>Warning:</b> This computer program is protected by copyright law and international "
                       "treaties. Unauthorized reproduction or distribution of this program, or any portion of it, "
                       "may result in severe civil and criminal penalties, and will be prosecuted to the maximum "
                       "extent possible under the law."),
        9, QStringLiteral("#ff8c00"));
    warning->setTextFormat(Qt::RichText);
    warning->setWordWrap(true);
    // The year of the start: a program that runs over the new year keeps it.
    rights_label = text_label(QStringLiteral("\u00A9 %1 %2. All rights reserved.")
                                  .arg(QDate::currentDate().year())
                                  .arg(to_qstring(Config::APP_COMPANY)),
                              9, QStringLiteral("#aab4c8"));
    rights_label->setTextFormat(Qt::PlainText);

    layout->addWidget(heading);
    layout->addWidget(description);
    layout->addWidget(settings_form::divider());
    layout->addWidget(version);
    layout->addWidget(settings_form::divider());
    layout->addWidget(support_label);
    layout->addWidget(settings_form::divider());
    layout->addWidget(warning);
    layout->addWidget(rights_label);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    const auto add = [&](const QString& text, int min_width, const std::string& url) {
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("MenuButton"));
        button->setMinimumWidth(min_width);
        button->setMinimumHeight(35);
        QFont font(QStringLiteral("Segoe UI"), 9);
        font.setBold(true);
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, url] { open_url(url); });
        buttons->addWidget(button);
        return button;
    };
    eula_btn = add(QStringLiteral("EULA"), 75, WebLinks::EULA_LINK);
    privacy_btn = add(QStringLiteral("Privacy Policy"), 100, WebLinks::PRIVACY_POLICY_LINK);
    uninstall_btn = add(QStringLiteral("Uninstall Instructions"), 150, WebLinks::UNINSTALL_INSTRUCTIONS_LINK);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void AboutSettings::open_url(const std::string& url) {
    // Nothing is reported when the desktop cannot open it.
    if (url_opener_) url_opener_(url);
}

}  // namespace quorvane
