#include "app/telemetry_consent_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/app_state.h"
#include "base/assets.h"
#include "core/database/database.h"
#include "core/qt_text.h"
#include "ui/picture_cache.h"

namespace quorvane {

namespace {

const char* const DIALOG_STYLE = R"(
QDialog { background: transparent; }
QFrame#container { background-color: #0f1624; border: 1px solid #1d293b; border-radius: 8px; }
QFrame#titleBar { background-color: #0f1624; border-top-left-radius: 8px; border-top-right-radius: 8px; }
QLabel#windowTitle { color: #e8edf5; font-size: 14px; font-weight: 600; }
QPushButton#iconBtn { background: transparent; border-radius: 5px; color: white; font-size: 11px; font-weight: bold; }
QPushButton#iconBtn:hover { background: #e81123; }
QFrame#separator { background-color: #29374a; }
QFrame#content { background-color: #0b1220; }
QFrame#iconPanel { background-color: #080e18; border: none; }
QLabel#heading { color: #f2f5fa; font-size: 18px; font-weight: 500; }
QLabel#message { color: #8ea1bb; font-size: 13px; }
QFrame#buttonArea { background-color: #0f1624; border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }
QPushButton#declineButton { background-color: #ff7517; color: white; border: none; border-radius: 6px; font-size: 12px; font-weight: 600; }
QPushButton#declineButton:hover { background-color: #ff842e; }
QPushButton#declineButton:pressed { background-color: #e9660d; }
QPushButton#acceptButton { background-color: #2864df; color: white; border: none; border-radius: 6px; font-size: 12px; font-weight: 600; }
QPushButton#acceptButton:hover { background-color: #3472ed; }
QPushButton#acceptButton:pressed { background-color: #2157c6; }
)";

QLabel* picture(std::string_view path, int size) {
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    const QImage image = ui::take_picture({to_qstring(path), QSize(size, size)});
    if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
    return label;
}

}  // namespace

TelemetryConsentDialog::TelemetryConsentDialog(Database* database_, QWidget* parent)
    : QDialog(parent), database(database_) {
    setWindowTitle("Help Improve the App");
    setFixedSize(500, 300);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QFrame;
    container->setObjectName("container");
    outer->addWidget(container);
    auto* rows = new QVBoxLayout(container);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* title_bar = new QFrame;
    title_bar->setObjectName("titleBar");
    title_bar->setFixedHeight(45);
    auto* title_row = new QHBoxLayout(title_bar);
    title_row->setContentsMargins(17, 0, 12, 0);
    title_row->setSpacing(8);
    title_row->addWidget(picture(assets::APP_ICON_PNG, 20));
    auto* title = new QLabel(QString::fromStdString("Welcome - " + Config::APP_NAME));
    title->setObjectName("windowTitle");
    title_row->addWidget(title);
    title_row->addStretch(1);
    close_btn = new QPushButton(QString::fromUtf8("\u2715"));
    close_btn->setObjectName("iconBtn");
    close_btn->setFixedSize(40, 22);
    close_btn->setAutoDefault(false);
    title_row->addWidget(close_btn);
    rows->addWidget(title_bar);

    auto* separator = new QFrame;
    separator->setObjectName("separator");
    separator->setFixedHeight(1);
    rows->addWidget(separator);

    auto* content = new QFrame;
    content->setObjectName("content");
    auto* content_row = new QHBoxLayout(content);
    content_row->setContentsMargins(16, 15, 16, 10);
    content_row->setSpacing(0);
    auto* icon_panel = new QFrame;
    icon_panel->setObjectName("iconPanel");
    icon_panel->setFixedWidth(64);
    auto* icon_column = new QVBoxLayout(icon_panel);
    icon_column->setContentsMargins(0, 0, 0, 0);
    icon_column->setAlignment(Qt::AlignCenter);
    icon_column->addWidget(picture(assets::POPUP_INFO, 60), 0, Qt::AlignHCenter);
    content_row->addWidget(icon_panel);
    auto* text_area = new QFrame;
    auto* text_column = new QVBoxLayout(text_area);
    text_column->setContentsMargins(15, 7, 5, 0);
    text_column->setSpacing(12);
    auto* heading = new QLabel("Help us to improve your experience?");
    heading->setObjectName("heading");
    heading->setWordWrap(true);
    auto* message = new QLabel(
        "Would you like to help us improve your experience by automatically sending anonymous usage statistics and "
        "crash reports?\n\nNo personal data or sensitive information is ever collected.\n\nYou can change this "
        "preference at any time in Settings.");
    message->setObjectName("message");
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    text_column->addWidget(heading);
    text_column->addWidget(message);
    text_column->addStretch(1);
    content_row->addWidget(text_area, 1);
    rows->addWidget(content, 1);

    auto* button_area = new QFrame;
    button_area->setObjectName("buttonArea");
    button_area->setFixedHeight(68);
    auto* button_row = new QHBoxLayout(button_area);
    button_row->setContentsMargins(16, 8, 16, 17);
    button_row->setSpacing(0);
    decline_btn = new QPushButton("No thanks");
    decline_btn->setObjectName("declineButton");
    decline_btn->setFixedSize(117, 36);
    decline_btn->setAutoDefault(false);
    accept_btn = new QPushButton("Yes, share data");
    accept_btn->setObjectName("acceptButton");
    accept_btn->setFixedSize(125, 36);
    accept_btn->setDefault(true);
    button_row->addWidget(decline_btn);
    button_row->addStretch(1);
    button_row->addWidget(accept_btn);
    rows->addWidget(button_area);

    setStyleSheet(DIALOG_STYLE);

    connect(accept_btn, &QPushButton::clicked, this, &TelemetryConsentDialog::on_accept);
    connect(decline_btn, &QPushButton::clicked, this, &TelemetryConsentDialog::on_decline);
    // Closing the question is no consent: only "Yes, share data" allows sending.
    connect(close_btn, &QPushButton::clicked, this, &TelemetryConsentDialog::on_decline);
}

void TelemetryConsentDialog::on_accept() {
    database->set_bool(AppDbSettings::SEND_TELEMETRY, true);
    database->set_bool(AppDbSettings::FIRST_RUN, false);
    accept();
}

void TelemetryConsentDialog::on_decline() {
    database->set_bool(AppDbSettings::SEND_TELEMETRY, false);
    database->set_bool(AppDbSettings::FIRST_RUN, false);
    reject();
}

}  // namespace quorvane
