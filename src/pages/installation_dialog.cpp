#include "pages/installation_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/assets.h"
#include "base/config.h"
#include "core/qt_text.h"
#include "ui/icons.h"
#include "ui/picture_cache.h"

namespace quorvane {

namespace {

const QString NOTICE_STYLE = QStringLiteral(R"(
QDialog { background: transparent; }
QFrame#container { background-color: #0f1624; border: 1px solid #1d293b; border-radius: 8px; }
QFrame#titleBar { background-color: #0f1624; border-top-left-radius: 8px; border-top-right-radius: 8px; }
QLabel#windowTitle { color: #e8edf5; font-size: 14px; font-weight: 600; }
QPushButton#iconBtn { background: transparent; border-radius: 5px; color: white; font-size: 11px; font-weight: bold; }
QPushButton#iconBtn:hover { background-color: #e81123; }
QFrame#separator { background-color: #29374a; }
QFrame#content { background-color: #0b1220; }
QFrame#iconPanel { background-color: #080e18; border: none; }
QLabel#heading { color: #f2f5fa; font-size: 18px; font-weight: 500; }
QLabel#message { color: #8ea1bb; font-size: 13px; }
QFrame#buttonArea { background-color: #0f1624; border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }
QPushButton#declineButton { background-color: #ff7517; border: none; border-radius: 6px; color: white;
    font-size: 12px; font-weight: 600; }
QPushButton#declineButton:hover { background-color: #ff842e; }
QPushButton#declineButton:pressed { background-color: #e9660d; }
QPushButton#acceptButton { background-color: #2864df; border: none; border-radius: 6px; color: white;
    font-size: 12px; font-weight: 600; }
QPushButton#acceptButton:hover { background-color: #3472ed; }
QPushButton#acceptButton:pressed { background-color: #2157c6; }
)");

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

QFrame* named_frame(const char* name) {
    auto* frame = new QFrame;
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QLabel* picture_label(std::string_view path, int side) {
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    const QImage picture = ui::load_picture({to_qstring(path), QSize(side, side)});
    if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
    return label;
}

}  // namespace

InstallNoticeDialog::InstallNoticeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Installation Notice"));
    setFixedSize(600, 300);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(NOTICE_STYLE);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame* container = named_frame("container");
    outer->addWidget(container);
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QFrame* title_bar = named_frame("titleBar");
    title_bar->setFixedHeight(45);
    auto* title_row = new QHBoxLayout(title_bar);
    title_row->setContentsMargins(17, 0, 12, 0);
    title_row->setSpacing(8);
    title_row->addWidget(picture_label(assets::APP_ICON_PNG, 20));
    auto* title = new QLabel(to_qstring(Config::APP_NAME));
    title->setObjectName(QStringLiteral("windowTitle"));
    title->setTextFormat(Qt::PlainText);
    title_row->addWidget(title);
    title_row->addStretch(1);
    close_btn = new QPushButton(QStringLiteral("\u2715"));
    close_btn->setObjectName(QStringLiteral("iconBtn"));
    close_btn->setFixedSize(40, 22);
    close_btn->setAutoDefault(false);
    title_row->addWidget(close_btn);
    column->addWidget(title_bar);

    QFrame* separator = named_frame("separator");
    separator->setFixedHeight(1);
    column->addWidget(separator);

    QFrame* content = named_frame("content");
    auto* content_row = new QHBoxLayout(content);
    content_row->setContentsMargins(16, 15, 16, 10);
    content_row->setSpacing(0);
    QFrame* icon_panel = named_frame("iconPanel");
    icon_panel->setFixedWidth(75);
    auto* icon_box = new QVBoxLayout(icon_panel);
    icon_box->setContentsMargins(0, 0, 0, 0);
    icon_box->setAlignment(Qt::AlignCenter);
    icon_box->addWidget(picture_label(assets::POPUP_INFO, 60), 0, Qt::AlignCenter);
    content_row->addWidget(icon_panel);

    auto* text_column = new QFrame;
    auto* texts = new QVBoxLayout(text_column);
    texts->setContentsMargins(15, 7, 5, 0);
    texts->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Important: Installation notice"));
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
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
    content_row->addWidget(text_column, 1);
    column->addWidget(content, 1);

    QFrame* button_area = named_frame("buttonArea");
    button_area->setFixedHeight(68);
    auto* buttons = new QHBoxLayout(button_area);
    buttons->setContentsMargins(16, 8, 16, 17);
    buttons->setSpacing(0);
    decline_btn = new QPushButton(QStringLiteral("Cancel update"));
    decline_btn->setObjectName(QStringLiteral("declineButton"));
    decline_btn->setFixedSize(117, 36);
    accept_btn = new QPushButton(QStringLiteral("Okay, I understand"));
    accept_btn->setObjectName(QStringLiteral("acceptButton"));
    accept_btn->setFixedSize(125, 36);
    accept_btn->setDefault(true);
    buttons->addWidget(decline_btn);
    buttons->addStretch(1);
    buttons->addWidget(accept_btn);
    column->addWidget(button_area);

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
