#include "pages/setting_pages/about_settings.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/config.h"
#include "core/qt_text.h"
#include "pages/setting_pages/settings_form.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QFont face(int points, bool bold = false) { return QFont(QStringLiteral("Segoe UI"), points, bold ? QFont::Bold : -1); }

// A label of the About tab whose text may be markup: the support link and the warning.
QLabel* rich_label(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    return label;
}

}  // namespace

AboutSettings::AboutSettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContentArea"));
    // One sheet for the tab, set before any child exists.
    setStyleSheet(styles::about_tab_style());
    const QString name = to_qstring(Config::APP_NAME);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop);

    auto* heading = kit::plain_label(name, {.name = "SettingsTitle", .font = face(20, true)});
    auto* description = kit::plain_label(name + QStringLiteral(" improves system performance by updating outdated "
                                                               "system drivers which may lead to crashes, data & "
                                                               "performance loss."),
                                         {.name = "SettingsDescription", .font = face(10), .word_wrap = true});
    auto* version = kit::plain_label(QStringLiteral("Current version: ") + to_qstring(Config::APP_VERSION),
                                     {.name = "SettingsCaption", .font = face(10)});

    const QString email = to_qstring(WebLinks::SUPPORT_EMAIL).toHtmlEscaped();
    support_label =
        rich_label(QStringLiteral("<b>Support email:</b> ") + styles::about_mail_link(email), "AboutSupport");
    support_label->setFont(face(10));
    support_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Links go through the opener, not straight to the desktop.
    support_label->setOpenExternalLinks(false);
    connect(support_label, &QLabel::linkActivated, this, [this](const QString& link) { open_url(link.toStdString()); });

    auto* warning = rich_label(
        QStringLiteral("<b>Warning:</b> This computer program is protected by copyright law and international "
                       "treaties. Unauthorized reproduction or distribution of this program, or any portion of it, "
                       "may result in severe civil and criminal penalties, and will be prosecuted to the maximum "
                       "extent possible under the law."),
        "AboutWarning");
    warning->setFont(face(9));
    warning->setWordWrap(true);
    // The year of the start: a program that runs over the new year keeps it.
    rights_label = kit::plain_label(QStringLiteral("\u00A9 %1 %2. All rights reserved.")
                                        .arg(QDate::currentDate().year())
                                        .arg(to_qstring(Config::APP_COMPANY)),
                                    {.name = "SettingsCaption", .font = face(9)});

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
        button->setFont(face(9, true));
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
