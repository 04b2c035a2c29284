#include "pages/restore_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/assets.h"
#include "core/qt_text.h"
#include "ui/palette.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QProgressBar* bar(const QString& fill) {
    auto* b = new QProgressBar;
    b->setFixedHeight(30);
    b->setStyleSheet(fill);
    return b;
}

}  // namespace

RestoreProgressView::RestoreProgressView(int total_drivers_count, QWidget* parent)
    : QWidget(parent), total_count(total_drivers_count) {
    setStyleSheet(styles::restore_progress_view_style());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(24);
    layout->addWidget(kit::centred_label(QStringLiteral("Restoring System Drivers"), styles::restore_heading_style()));
    status_label = kit::centred_label(QStringLiteral("Initializing restoration..."), styles::restore_caption_style());
    layout->addWidget(status_label);

    auto add_row = [&](const QString& caption, palette::Colour colour, QLabel*& percent) {
        auto* row = new QHBoxLayout;
        row->addWidget(kit::plain_label(
            caption, {.sheet = styles::restore_caption_style(), .alignment = Qt::AlignLeft | Qt::AlignVCenter}));
        row->addStretch();
        percent = kit::plain_label(QStringLiteral("0%"), {.sheet = styles::restore_percent_style(colour),
                                                          .alignment = Qt::AlignRight | Qt::AlignVCenter});
        row->addWidget(percent);
        layout->addLayout(row);
    };
    add_row(QStringLiteral("Current Driver Progress"), palette::purple, task_percent_label);
    current_progress_bar = bar(styles::restore_view_cb_style());
    layout->addWidget(current_progress_bar);
    layout->addSpacing(5);
    add_row(QStringLiteral("Overall Restoration Progress"), palette::indigo, total_percent_label);
    total_progress_bar = bar(styles::restore_view_tb_style());
    layout->addWidget(total_progress_bar);
    layout->addStretch();
}

void RestoreProgressView::update_status(const QString& text) {
    status_label->setText(text);
    if (text.contains(QStringLiteral("Restoring:"))) update_current_val(0);
}

void RestoreProgressView::update_current_val(int percent) {
    current_progress_bar->setValue(percent);
    task_percent_label->setText(QString::number(percent) + QLatin1Char('%'));
}

void RestoreProgressView::update_total_val(int percent) {
    total_progress_bar->setValue(percent);
    total_percent_label->setText(QString::number(percent) + QLatin1Char('%'));
}

QString restored_count_text(std::size_t count) {
    return QStringLiteral("Successfully restored %1 driver%2 from backup.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

RestoreSuccessView::RestoreSuccessView(const std::vector<std::string>& drivers_restored, bool reboot_required_,
                                       int failed, QWidget* parent)
    : QWidget(parent), reboot_required(reboot_required_) {
    auto* layout = new QVBoxLayout(this);
    // Tighter above and below than at the sides: the page area is 458 px high.
    layout->setContentsMargins(50, 16, 50, 16);
    layout->setSpacing(10);

    auto* tick = new QLabel;
    tick->setFixedSize(128, 128);
    tick->setAlignment(Qt::AlignCenter);
    tick_movie = new QMovie(to_qstring(failed > 0 ? assets::CAUTION_GIF : assets::TICK_GIF), QByteArray(), this);
    tick_movie->setScaledSize(QSize(110, 110));
    tick->setMovie(tick_movie);
    tick_movie->start();
    layout->addWidget(tick, 0, Qt::AlignHCenter);

    title_label = kit::centred_label(failed > 0 ? QStringLiteral("Restoration Finished with Errors")
                                                : QStringLiteral("Restoration Complete!"),
                                     styles::restore_done_title_style());
    layout->addWidget(title_label, 0, Qt::AlignHCenter);
    count_label = kit::centred_label(restored_count_text(drivers_restored.size()), styles::restore_done_count_style());
    layout->addWidget(count_label, 0, Qt::AlignHCenter);
    if (failed > 0) {
        layout->addWidget(
            kit::centred_label(QStringLiteral("%1 of the chosen drivers could not be restored.").arg(failed),
                               styles::restore_failed_note_style()),
            0, Qt::AlignHCenter);
    }

    if (reboot_required) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("RebootBox"));
        box->setAttribute(Qt::WA_StyledBackground, true);
        box->setStyleSheet(styles::reboot_box_style());
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(25, 20, 25, 20);
        inner->addWidget(
            kit::centred_label(QStringLiteral("A system restart is recommended to finalize the driver restoration."),
                               styles::restore_restart_note_style()));
        restart_btn = new QPushButton(QStringLiteral("Restart Now"));
        restart_btn->setFixedHeight(45);
        restart_btn->setCursor(Qt::PointingHandCursor);
        restart_btn->setStyleSheet(styles::restart_btn_style());
        inner->addWidget(restart_btn, 0, Qt::AlignHCenter);
        layout->addWidget(box);
        connect(restart_btn, &QPushButton::clicked, this, &RestoreSuccessView::restart_clicked);
    } else if (failed == 0) {
        // Under a failure line the note would claim more than the run did.
        layout->addWidget(kit::centred_label(QStringLiteral("Your drivers have been reverted to the backup versions."),
                                             styles::restore_done_note_style()),
                          0, Qt::AlignHCenter);
    }
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    finish_btn = new QPushButton(reboot_required ? QStringLiteral("Restart Later") : QStringLiteral("Finish"));
    finish_btn->setFixedHeight(48);
    finish_btn->setMinimumWidth(220);
    finish_btn->setCursor(Qt::PointingHandCursor);
    finish_btn->setStyleSheet(styles::finish_btn_style());
    row->addStretch();
    row->addWidget(finish_btn);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    connect(finish_btn, &QPushButton::clicked, this, &RestoreSuccessView::finish_clicked);
}

}  // namespace quorvane
