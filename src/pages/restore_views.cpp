#include "pages/restore_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/assets.h"
#include "core/qt_text.h"
#include "ui/styles/driver_widgets_styles.h"

namespace quorvane {

namespace {

QLabel* styled_label(const QString& text, const QString& style, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(style);
    return label;
}

const QString CAPTION_STYLE = QStringLiteral("font-size: 14px; font-weight: 600; color: #94a3b8;");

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
    layout->addWidget(styled_label(QStringLiteral("Restoring System Drivers"),
                                   QStringLiteral("font-size: 24px; font-weight: bold; color: #f8fafc;"),
                                   Qt::AlignHCenter));
    status_label = styled_label(QStringLiteral("Initializing restoration..."), CAPTION_STYLE, Qt::AlignHCenter);
    layout->addWidget(status_label);

    auto add_row = [&](const QString& caption, const char* colour, QLabel*& percent) {
        auto* row = new QHBoxLayout;
        row->addWidget(styled_label(caption, CAPTION_STYLE));
        row->addStretch();
        percent = styled_label(
            QStringLiteral("0%"),
            QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(QLatin1String(colour)), Qt::AlignRight);
        row->addWidget(percent);
        layout->addLayout(row);
    };
    add_row(QStringLiteral("Current Driver Progress"), "#a855f7", task_percent_label);
    current_progress_bar = bar(styles::restore_view_cb_style());
    layout->addWidget(current_progress_bar);
    layout->addSpacing(5);
    add_row(QStringLiteral("Overall Restoration Progress"), "#6366f1", total_percent_label);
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

    title_label = styled_label(failed > 0 ? QStringLiteral("Restoration Finished with Errors")
                                          : QStringLiteral("Restoration Complete!"),
                               QStringLiteral("font-size: 30px; font-weight: bold; color: #f8fafc;"), Qt::AlignHCenter);
    layout->addWidget(title_label, 0, Qt::AlignHCenter);
    count_label = styled_label(restored_count_text(drivers_restored.size()),
                               QStringLiteral("font-size: 16px; font-weight: normal; color: #94a3b8;"),
                               Qt::AlignHCenter);
    layout->addWidget(count_label, 0, Qt::AlignHCenter);
    if (failed > 0) {
        layout->addWidget(styled_label(QStringLiteral("%1 of the chosen drivers could not be restored.").arg(failed),
                                       QStringLiteral("font-size: 14px; font-weight: 600; color: #f87171;"),
                                       Qt::AlignHCenter),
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
            styled_label(QStringLiteral("A system restart is recommended to finalize the driver restoration."),
                         QStringLiteral("font-size: 14px; font-weight: 600; color: #fbbf24;"), Qt::AlignHCenter));
        restart_btn = new QPushButton(QStringLiteral("Restart Now"));
        restart_btn->setFixedHeight(45);
        restart_btn->setCursor(Qt::PointingHandCursor);
        restart_btn->setStyleSheet(styles::restart_btn_style());
        inner->addWidget(restart_btn, 0, Qt::AlignHCenter);
        layout->addWidget(box);
        connect(restart_btn, &QPushButton::clicked, this, &RestoreSuccessView::restart_clicked);
    } else if (failed == 0) {
        // Under a failure line the note would claim more than the run did.
        layout->addWidget(styled_label(QStringLiteral("Your drivers have been reverted to the backup versions."),
                                       QStringLiteral("font-size: 14px; font-weight: normal; color: #64748b;"),
                                       Qt::AlignHCenter),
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
