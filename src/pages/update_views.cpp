#include "pages/update_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "base/assets.h"
#include "core/crash_hook.h"
#include "core/qt_text.h"
#include "ui/styles/styles.h"

namespace quorvane {

namespace {

QLabel* plain(const QString& text, const QString& style = {}) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QString percent_text(int percent) { return QString::number(percent) + QLatin1Char('%'); }

QProgressBar* step_bar(QString (*style)()) {
    auto* bar = new QProgressBar;
    bar->setFixedHeight(16);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setStyleSheet(style());
    return bar;
}

const StepViewLook BACKUP_LOOK{styles::backup_view_style,
                               styles::backup_view_cb_style,
                               styles::backup_view_tb_style,
                               "System Safety Backup",
                               "Initializing target system drivers backup...",
                               25,
                               "Current Task Progress",
                               "#f59e0b",
                               700,
                               10,
                               "Total Archive Completion",
                               "#d97706",
                               "",
                               true};
const StepViewLook DOWNLOAD_LOOK{styles::download_view_style,
                                 styles::download_view_cb_style,
                                 styles::download_view_tb_style,
                                 "Updating Drivers",
                                 "Preparing download...",
                                 30,
                                 "Current Driver Progress",
                                 "#38bdf8",
                                 700,
                                 10,
                                 "Total Completion",
                                 "#2563eb",
                                 "Downloading: ",
                                 false};
const StepViewLook INSTALL_LOOK{styles::install_view_style,
                                styles::install_view_cb_style,
                                styles::install_view_tb_style,
                                "Installing Drivers",
                                "Initializing installation...",
                                25,
                                "Installation Progress",
                                "#a855f7",
                                500,
                                5,
                                "Total Drivers Installed",
                                "#6366f1",
                                "Installing: ",
                                true};

QString drivers_line(const char* mark, int count, const char* what) {
    return QString::fromUtf8(mark) + QString::number(count) + QStringLiteral(" driver") +
           (count == 1 ? QString() : QStringLiteral("s")) + QLatin1String(what);
}

// The reason of a run that stopped on an unexpected error: no user folders,
// no query strings of addresses (they can carry tokens), one line, bounded.
QString stopped_reason(const UpdateSummary& summary) {
    const std::optional<std::string> stopped = summary.stop_reason();
    if (!stopped) return {};
    QString reason = to_qstring(_sanitize(*stopped));
    static const QRegularExpression query(QStringLiteral("(https?://[^\\s?#]*)[?#]\\S*"));
    reason.replace(query, QStringLiteral("\\1"));
    reason = one_line(reason).simplified();
    if (reason.size() > 160) reason = reason.left(157) + QStringLiteral("...");
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

}  // namespace

// ---- Step views -----------------------------------------------------------------

int UpdateStepView::total_percent(int current, int total) {
    if (total <= 0) return 0;
    const long long percent = static_cast<long long>(current) * 100 / total;
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}

UpdateStepView::UpdateStepView(const StepViewLook& look, const std::vector<UpdateRecord>&) : look_(look) {
    setStyleSheet(look.view_style());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 10, 40, 50);
    column->setSpacing(24);

    title_label = plain(QLatin1String(look.title));
    title_label->setObjectName(QStringLiteral("PageTitle"));
    title_label->setFixedHeight(45);
    title_label->setAlignment(Qt::AlignCenter);
    column->addWidget(title_label);
    column->addSpacing(10);

    current_driver_label = plain(QLatin1String(look.initial_text),
                                 QStringLiteral("font-size: 14px; font-weight: 500; color: #94a3b8; padding: 2px;"));
    current_driver_label->setAlignment(Qt::AlignCenter);
    current_driver_label->setMinimumHeight(look.item_min_height);
    current_driver_label->setWordWrap(false);
    // A long name must not widen the page: the line is cut at the view's edge.
    current_driver_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(current_driver_label);

    const QString caption_style = QStringLiteral("font-size: 14px; font-weight: 600; color: #94a3b8; padding: 2px;");
    auto header_row = [&](const char* caption, QLabel* percent) {
        auto* row = new QHBoxLayout;
        QLabel* text = plain(QLatin1String(caption), caption_style);
        text->setMinimumHeight(25);
        row->addWidget(text);
        row->addStretch(1);
        percent->setMinimumHeight(25);
        row->addWidget(percent);
        return row;
    };

    task_percent_label =
        plain(QStringLiteral("0%"), QStringLiteral("font-size: 14px; padding: 2px; font-weight: %1; color: %2;")
                                        .arg(look.task_percent_weight)
                                        .arg(QLatin1String(look.task_percent_color)));
    column->addLayout(header_row(look.task_caption, task_percent_label));
    column->addSpacing(6);
    current_progress = step_bar(look.task_bar_style);
    column->addWidget(current_progress);
    column->addSpacing(look.gap_after_task_bar);

    total_percent_label =
        plain(QStringLiteral("0%"), QStringLiteral("font-size: 14px; padding: 2px; font-weight: 700; color: %1;")
                                        .arg(QLatin1String(look.total_percent_color)));
    column->addLayout(header_row(look.total_caption, total_percent_label));
    column->addSpacing(6);
    total_progress = step_bar(look.total_bar_style);
    column->addWidget(total_progress);
    column->addStretch(1);
}

void UpdateStepView::set_current_driver(const QString& name) {
    current_driver_label->setText(QLatin1String(look_.item_prefix) + one_line(name));
    current_progress->setValue(0);
    if (look_.new_item_clears_task_label) task_percent_label->setText(QStringLiteral("0%"));
}

void UpdateStepView::update_current_progress(int percent) {
    // A value outside 0 to 100 leaves the bar where it is; the label shows it.
    current_progress->setValue(percent);
    task_percent_label->setText(percent_text(percent));
}

void UpdateStepView::update_total_progress(int current, int total) {
    const int percent = total_percent(current, total);
    total_progress->setValue(percent);
    total_percent_label->setText(percent_text(percent));
    total_progress->repaint();
}

void UpdateStepView::reset_progress() {
    total_progress->setValue(0);
    current_progress->setValue(0);
    total_percent_label->setText(QStringLiteral("0%"));
    task_percent_label->setText(QStringLiteral("0%"));
}

BackupDriversView::BackupDriversView(const std::vector<UpdateRecord>& updates) : UpdateStepView(BACKUP_LOOK, updates) {}
DownloadDriversView::DownloadDriversView(const std::vector<UpdateRecord>& updates)
    : UpdateStepView(DOWNLOAD_LOOK, updates) {}
InstallDriversView::InstallDriversView(const std::vector<UpdateRecord>& updates)
    : UpdateStepView(INSTALL_LOOK, updates) {}

// ---- Console --------------------------------------------------------------------

ConsoleLogWidget::ConsoleLogWidget(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 20);
    column->setSpacing(0);
    QLabel* header =
        plain(QStringLiteral("Activity Log"), QStringLiteral("font-size: 12px; font-weight: 700; color: #64748b; "
                                                             "text-transform: uppercase; padding: 4px 0px;"));
    // The style sheet cannot set capitals on a label: the font does.
    QFont caps = header->font();
    caps.setCapitalization(QFont::AllUppercase);
    header->setFont(caps);
    header->setMinimumHeight(25);
    column->addWidget(header);
    console = new QTextEdit;
    console->setReadOnly(true);
    console->setFixedHeight(150);
    console->setStyleSheet(styles::console_win_style());
    column->addWidget(console);
}

QString ConsoleLogWidget::level_color(const QString& level) {
    const QString key = level.toLower();
    if (key == QLatin1String("info")) return QStringLiteral("#94a3b8");
    if (key == QLatin1String("success")) return QStringLiteral("#10b981");
    if (key == QLatin1String("warning")) return QStringLiteral("#f59e0b");
    if (key == QLatin1String("error")) return QStringLiteral("#ef4444");
    return QStringLiteral("#e2e8f0");
}

void ConsoleLogWidget::log(const QString& message, const QString& level) {
    // Messages carry device names, file names and backend texts: shown as they are, never as markup.
    console->append(QStringLiteral("<span style='color: ") + level_color(level) + QStringLiteral(";'>&gt; ") +
                    one_line(message).toHtmlEscaped() + QStringLiteral("</span>"));
    console->moveCursor(QTextCursor::End);
    console->ensureCursorVisible();
}

// ---- Result view ----------------------------------------------------------------

QString InstallSuccessView::summary_text(const UpdateSummary& summary) {
    QStringList lines{drivers_line("\u2705 ", summary.installed, " installed succesfully")};
    if (const int failed = summary.install_failed) lines << drivers_line("\u26a0\ufe0f ", failed, " failed to install");
    if (const int failed = summary.download_failed) lines << drivers_line("\u26d4 ", failed, " failed to download");
    if (const QString reason = stopped_reason(summary); !reason.isEmpty())
        lines << QStringLiteral("\u26d4 The update stopped: ") + reason;
    return lines.join(QLatin1Char('\n'));
}

InstallSuccessView::InstallSuccessView(const UpdateSummary& summary, int total_updates, bool reboot_required_)
    : reboot_required(reboot_required_) {
    const int installed = summary.installed;
    const bool all_updated = installed == total_updates;

    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->setAlignment(Qt::AlignCenter);

    icon_label = new QLabel;
    icon_label->setFixedSize(128, 128);
    icon_label->setAlignment(Qt::AlignCenter);
    status_movie = new QMovie(to_qstring(installed == 0 ? assets::CROSS_GIF : assets::TICK_GIF), QByteArray(), this);
    status_movie->setScaledSize(QSize(100, 100));
    icon_label->setMovie(status_movie);
    status_movie->start();
    column->addWidget(icon_label, 0, Qt::AlignHCenter);

    title_label = plain(QStringLiteral("Installation Complete!"),
                        QStringLiteral("font-size: 34px; font-weight: bold; color: white;"));
    title_label->setAlignment(Qt::AlignCenter);
    column->addWidget(title_label);

    summary_label = plain(summary_text(summary), QStringLiteral("font-size: 18px; color: #94a3b8;"));
    summary_label->setAlignment(Qt::AlignCenter);
    summary_label->setWordWrap(true);
    column->addWidget(summary_label);

    auto* box = new QWidget;
    box->setAttribute(Qt::WA_StyledBackground, true);
    const QString box_text_style = QStringLiteral("font-size: 16px; font-weight: 600; color: %1;");
    if (reboot_required) {
        box->setObjectName(QStringLiteral("RebootBox"));
        box->setStyleSheet(styles::reboot_box_style());
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(20, 20, 20, 20);
        box_label = plain(QStringLiteral("A system restart is required to apply changes."),
                          box_text_style.arg(QStringLiteral("#fbbf24")));
        box_label->setAlignment(Qt::AlignCenter);
        inside->addWidget(box_label);
        restart_btn = new QPushButton(QStringLiteral("Restart Computer Now"));
        restart_btn->setCursor(Qt::PointingHandCursor);
        restart_btn->setFixedHeight(45);
        restart_btn->setFont(QFont(QStringLiteral("Segoe UI"), 10, QFont::Bold));
        restart_btn->setStyleSheet(styles::restart_btn_style());
        connect(restart_btn, &QPushButton::clicked, this, &InstallSuccessView::restart_clicked);
        inside->addWidget(restart_btn);
    } else {
        box->setObjectName(QStringLiteral("StatusBox"));
        box->setStyleSheet(styles::status_box_style());
        auto* inside = new QHBoxLayout(box);
        inside->setAlignment(Qt::AlignCenter);
        inside->setContentsMargins(20, 20, 20, 20);
        inside->setSpacing(10);
        box_label = plain(
            all_updated ? QStringLiteral("\u2705 Your system is now up to date.")
                        : QStringLiteral("\u26a0\ufe0f Some updates are still pending. Please review and try again."),
            box_text_style.arg(QStringLiteral("white")));
        box_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        inside->addWidget(box_label, 0, Qt::AlignCenter);
    }
    column->addWidget(box);
    column->addSpacing(20);

    finish_btn = new QPushButton(reboot_required ? QStringLiteral("Close and Restart Later")
                                 : all_updated   ? QStringLiteral("Return to Dashboard")
                                                 : QStringLiteral("Back to Scan Results"));
    finish_btn->setCursor(Qt::PointingHandCursor);
    finish_btn->setFixedHeight(45);
    finish_btn->setMinimumWidth(220);
    finish_btn->setFont(QFont(QStringLiteral("Segoe UI"), 10, QFont::Bold));
    finish_btn->setStyleSheet(styles::install_finish_btn_style());
    connect(finish_btn, &QPushButton::clicked, this, &InstallSuccessView::finish_clicked);
    auto* finish_row = new QHBoxLayout;
    finish_row->addStretch(1);
    finish_row->addWidget(finish_btn);
    finish_row->addStretch(1);
    column->addLayout(finish_row);
    column->addStretch(1);
}

}  // namespace quorvane
