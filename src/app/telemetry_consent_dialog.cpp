#include "app/telemetry_consent_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/app_state.h"
#include "base/config.h"
#include "core/database/database.h"
#include "ui/notice_dialog.h"

namespace quorvane {

TelemetryConsentDialog::TelemetryConsentDialog(Database* database_, QWidget* parent)
    : QDialog(parent), database(database_) {
    setWindowTitle("Help Improve the App");
    setFixedSize(500, 300);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    const auto parts = ui::build_notice_dialog(
        *this,
        {QString::fromStdString("Welcome - " + Config::APP_NAME), QStringLiteral("Help us to improve your experience?"),
         QStringLiteral("No thanks"), QStringLiteral("Yes, share data")},
        {.picture_panel_width = 64, .picture_alignment = Qt::AlignHCenter, .decline_auto_default = false});
    auto* message = new QLabel(
        "Would you like to help us improve your experience by automatically sending anonymous usage statistics and "
        "crash reports?\n\nNo personal data or sensitive information is ever collected.\n\nYou can change this "
        "preference at any time in Settings.");
    message->setObjectName("message");
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    parts.texts->addWidget(message);
    parts.texts->addStretch(1);
    accept_btn = parts.accept_btn;
    decline_btn = parts.decline_btn;
    close_btn = parts.close_btn;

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
