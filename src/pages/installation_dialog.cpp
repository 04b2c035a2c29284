#include "pages/installation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/config.h"
#include "core/qt_text.h"
#include "ui/icons.h"
#include "ui/notice_dialog.h"

namespace quorvane {

namespace {

struct NoticeRow {
    const char* glyph;
    const char* text;
};

const NoticeRow NOTICE_ROWS[] = {
    {"mdi6.shield-alert-outline",
     "Before updating drivers, you may have to disable your security software or firewall temporarily as it may "
     "block the driver installation."},
    {"mdi6.monitor-screenshot",
     "While the graphic drivers are being update, you may see a black/flickering screen or a program crashes."},
    {"mdi6.network-off-outline",
     "You may encounter network disconnects while your system's network drivers are being updated."},
    {"mdi6.database-alert-outline", "Quorvane will skip the backup of corrupted drivers to avoid inconsistency."},
    {"mdi6.wifi-check",
     "Please ensure internet connection is working properly before starting the installation process."},
};

}  // namespace

InstallNoticeDialog::InstallNoticeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Installation Notice"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    const auto parts = ui::build_notice_dialog(
        *this,
        {to_qstring(Config::APP_NAME), QStringLiteral("Important: Installation notice"),
         QStringLiteral("Cancel update"), QStringLiteral("Okay, I understand")},
        {.picture_panel_width = 75, .picture_alignment = Qt::AlignCenter, .decline_auto_default = true});
    QVBoxLayout* texts = parts.texts;
    for (const NoticeRow& row : NOTICE_ROWS) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto* glyph = new QLabel;
        glyph->setFixedSize(20, 20);
        glyph->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        glyph->setPixmap(get_qta_icon(QLatin1String(row.glyph)).pixmap(20, 20));
        line->addWidget(glyph, 0, Qt::AlignTop);
        auto* message = new QLabel(QString::fromUtf8(row.text));
        message->setObjectName(QStringLiteral("message"));
        message->setWordWrap(true);
        line->addWidget(message, 1);
        texts->addLayout(line);
        texts->addSpacing(8);
    }
    texts->addStretch(1);
    accept_btn = parts.accept_btn;
    decline_btn = parts.decline_btn;
    close_btn = parts.close_btn;
    // At 300 px the five warnings were squeezed to a sliver each: the notice
    // keeps its 600 px width and takes the height its texts need, then stays
    // that size.
    ensurePolished();
    setFixedSize(600, std::max(300, layout()->totalHeightForWidth(600)));

    connect(accept_btn, &QPushButton::clicked, this, &InstallNoticeDialog::on_accept);
    connect(decline_btn, &QPushButton::clicked, this, &InstallNoticeDialog::on_decline);
    connect(close_btn, &QPushButton::clicked, this, &InstallNoticeDialog::on_decline);
    accept_btn->setFocus();
}

void InstallNoticeDialog::on_accept() { accept(); }

void InstallNoticeDialog::on_decline() { reject(); }

bool run_install_notice(QWidget* parent) {
    QPointer<InstallNoticeDialog> notice = new InstallNoticeDialog(parent);
    const int answer = notice->exec();
    // Its parent may have gone during the notice's own event loop, taking it along.
    if (notice) notice->deleteLater();
    return answer == QDialog::Accepted;
}

}  // namespace quorvane
