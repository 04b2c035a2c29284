/*
 * Builds the widgets that show a driver update run: three step views with two progress bars each,
 * a log console and a result view. The step views share one constructor and one set of update
 * methods; what differs between them sits in three constant tables, and each view keeps a
 * reference to its own. Nothing here starts work: callers push in names, percentages and log
 * lines. The result view is filled once, from the summary passed to its constructor, and passes
 * button clicks on through two signals.
 */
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
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

// The number goes in unclamped: 130 gives "130%". update_total_progress passes a value already
// held within 0 to 100, update_current_progress passes on whatever it was given.
QString percent_text(int percent) { return QString::number(percent) + QLatin1Char('%'); }

// Takes the style as a function, as the look tables hold it, and calls it once, while the bar is
// built. The range set here is what makes QProgressBar ignore a later value outside 0 to 100.
QProgressBar* step_bar(QString (*style)()) {
    auto* bar = new QProgressBar;
    bar->setFixedHeight(16);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setStyleSheet(style());
    return bar;
}

// The values follow the field order of StepViewLook, so a field moved there has to move in all
// three tables. Views hold a reference to their table, which must therefore outlive them; at
// namespace scope it does. The closing true makes set_current_driver put the task label back to 0%
// along with the bar.
const StepViewLook BACKUP_LOOK{styles::backup_view_style,
                               styles::backup_view_cb_style,
                               styles::backup_view_tb_style,
                               "System Safety Backup",
                               "Initializing target system drivers backup...",
                               25,
                               "Current Task Progress",
                               styles::backup_task_percent_style,
                               10,
                               "Total Archive Completion",
                               styles::backup_total_percent_style,
                               "",
                               true};
// The closing false leaves the task percentage text alone when a new driver starts: the bar drops
// to 0, but the label keeps its last figure until update_current_progress or reset_progress writes
// it.
const StepViewLook DOWNLOAD_LOOK{styles::download_view_style,
                                 styles::download_view_cb_style,
                                 styles::download_view_tb_style,
                                 "Updating Drivers",
                                 "Preparing download...",
                                 30,
                                 "Current Driver Progress",
                                 styles::download_task_percent_style,
                                 10,
                                 "Total Completion",
                                 styles::download_total_percent_style,
                                 "Downloading: ",
                                 false};
// Here a new item resets both the task bar and its label, and the gap before the total row is 5
// pixels where the other two views use 10.
const StepViewLook INSTALL_LOOK{styles::install_view_style,
                                styles::install_view_cb_style,
                                styles::install_view_tb_style,
                                "Installing Drivers",
                                "Initializing installation...",
                                25,
                                "Installation Progress",
                                styles::install_task_percent_style,
                                5,
                                "Total Drivers Installed",
                                styles::install_total_percent_style,
                                "Installing: ",
                                true};

// The singular is used for exactly 1: a count of 1 gives "1 driver installed succesfully", 0 and 2
// give "0 drivers" and "2 drivers". `what` has to bring its own leading blank and stay within
// Latin-1, while `mark` is read as UTF-8 because it holds symbols.
QString drivers_line(const char* mark, int count, const char* what) {
    return QString::fromUtf8(mark) + QString::number(count) + QStringLiteral(" driver") +
           (count == 1 ? QString() : QStringLiteral("s")) + QLatin1String(what);
}

// The reason of a run that stopped on an unexpected error: no user folders,
// no query strings of addresses (they can carry tokens), one line, bounded.
QString stopped_reason(const UpdateSummary& summary) {
    // An empty result means that the run did not stop on an error, and summary_text relies on that
    // to leave the line out. A run that did stop must therefore never return an empty text.
    const std::optional<std::string> stopped = summary.stop_reason();
    if (!stopped) return {};
    QString reason = to_qstring(_sanitize(*stopped));
    static const QRegularExpression query(QStringLiteral("(https?://[^\\s?#]*)[?#]\\S*"));
    reason.replace(query, QStringLiteral("\\1"));
    reason = one_line(reason).simplified();
    // The limit counts the dots: a text of 200 characters becomes 157 plus 3, so 160, and one of
    // exactly 160 stays whole.
    if (reason.size() > 160) reason = reason.left(157) + QStringLiteral("...");
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

}  // namespace

// ---- Step views -----------------------------------------------------------------

int UpdateStepView::total_percent(int current, int total) {
    if (total <= 0) return 0;
    // Widened before the multiplication, since current * 100 would overflow an int from 21,474,837
    // on. 2 of 3 gives 66; 5 of 3 gives 166, which the clamp brings down to 100, and a negative
    // count becomes 0.
    const long long percent = static_cast<long long>(current) * 100 / total;
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}

// Lays out one column from top to bottom: title, current item, task caption and bar, total caption
// and bar. The public label and bar pointers are all set when it returns, so the update methods
// can use them without null checks. The widgets become children of the view through its layout,
// which deletes them with it.
UpdateStepView::UpdateStepView(const StepViewLook& look, const std::vector<UpdateRecord>&) : look_(look) {
    setStyleSheet(look.view_style());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 10, 40, 50);
    column->setSpacing(24);

    title_label = kit::plain_label(QLatin1String(look.title), {.name = "PageTitle", .alignment = Qt::AlignCenter});
    title_label->setFixedHeight(45);
    column->addWidget(title_label);
    column->addSpacing(10);

    current_driver_label = kit::plain_label(QLatin1String(look.initial_text),
                                            {.sheet = styles::step_item_style(), .alignment = Qt::AlignCenter});
    current_driver_label->setMinimumHeight(look.item_min_height);
    current_driver_label->setWordWrap(false);
    // A long name must not widen the page: the line is cut at the view's edge.
    current_driver_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(current_driver_label);

    const QString caption_style = styles::step_caption_style();
    // Puts the caption at the left and the percentage at the right of one row. The percentage
    // label is made by the caller beforehand because the view keeps a pointer to it for later
    // updates; the caption needs none.
    auto header_row = [&](const char* caption, QLabel* percent) {
        auto* row = new QHBoxLayout;
        QLabel* text = kit::plain_label(QLatin1String(caption), {.sheet = caption_style});
        text->setMinimumHeight(25);
        row->addWidget(text);
        row->addStretch(1);
        percent->setMinimumHeight(25);
        row->addWidget(percent);
        return row;
    };

    task_percent_label = kit::plain_label(QStringLiteral("0%"), {.sheet = look.task_percent_style()});
    column->addLayout(header_row(look.task_caption, task_percent_label));
    column->addSpacing(6);
    current_progress = step_bar(look.task_bar_style);
    column->addWidget(current_progress);
    column->addSpacing(look.gap_after_task_bar);

    total_percent_label = kit::plain_label(QStringLiteral("0%"), {.sheet = look.total_percent_style()});
    column->addLayout(header_row(look.total_caption, total_percent_label));
    column->addSpacing(6);
    total_progress = step_bar(look.total_bar_style);
    column->addWidget(total_progress);
    // Takes up the spare height below the bars, so that the rows stay together at the top when the
    // view grows.
    column->addStretch(1);
}

// Starts a new item: the name follows the look's prefix, as in "Installing: " plus the name, and
// the task bar returns to 0. The total bar and its label are left as they are, since they count
// across items.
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

// The bar and the label get the same clamped percentage, so they cannot disagree: 3 of 4 sets the
// bar to 75 and the label to "75%".
void UpdateStepView::update_total_progress(int current, int total) {
    const int percent = total_percent(current, total);
    total_progress->setValue(percent);
    total_percent_label->setText(percent_text(percent));
    // Paints the bar at once instead of waiting for the event loop to get to it.
    total_progress->repaint();
}

// Only the numbers go back; the item line keeps the last driver's name until set_current_driver is
// called.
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
    QLabel* header = kit::plain_label(QStringLiteral("Activity Log"), {.sheet = styles::console_header_style()});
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

// The level only picks the line's style. That style lands inside a single-quoted attribute, so
// console_line_style must not return a text with a single quote in it. A message "a<b" is escaped
// first and so reads "> a<b" in the console.
void ConsoleLogWidget::log(const QString& message, const QString& level) {
    // Messages carry device names, file names and backend texts: shown as they are, never as markup.
    console->append(QStringLiteral("<span style='") + styles::console_line_style(level) + QStringLiteral("'>&gt; ") +
                    one_line(message).toHtmlEscaped() + QStringLiteral("</span>"));
    // Keeps the newest line in view; a reader who has scrolled up is brought back to the end by
    // the next message.
    console->moveCursor(QTextCursor::End);
    console->ensureCursorVisible();
}

// ---- Result view ----------------------------------------------------------------

QString InstallSuccessView::summary_text(const UpdateSummary& summary) {
    // The installed line is always present, even for 0; the lines after it appear only when there
    // is something to tell. With 2 installed, 1 failed download and no stop, the text has two
    // lines.
    QStringList lines{drivers_line("\u2705 ", summary.installed, " installed succesfully")};
    if (const int failed = summary.install_failed) lines << drivers_line("\u26a0\ufe0f ", failed, " failed to install");
    if (const int failed = summary.download_failed) lines << drivers_line("\u26d4 ", failed, " failed to download");
    if (const QString reason = stopped_reason(summary); !reason.isEmpty())
        lines << QStringLiteral("\u26d4 The update stopped: ") + reason;
    return lines.join(QLatin1Char('\n'));
}

// Two facts decide what is shown: whether a restart is needed, which picks the box and takes
// precedence in the finish button's text, and whether the installed count equals total_updates,
// which picks the wording otherwise. The icon depends only on whether anything was installed.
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
    // The movie is made a child of the view because QLabel::setMovie does not take ownership; it
    // has to live as long as the label plays it. One installed driver is enough for the tick, even
    // if others failed.
    status_movie = new QMovie(to_qstring(installed == 0 ? assets::CROSS_GIF : assets::TICK_GIF), QByteArray(), this);
    status_movie->setScaledSize(QSize(100, 100));
    icon_label->setMovie(status_movie);
    status_movie->start();
    column->addWidget(icon_label, 0, Qt::AlignHCenter);

    title_label = kit::plain_label(QStringLiteral("Installation Complete!"),
                                   {.sheet = styles::result_title_style(), .alignment = Qt::AlignCenter});
    column->addWidget(title_label);

    summary_label =
        kit::plain_label(summary_text(summary),
                         {.sheet = styles::result_summary_style(), .alignment = Qt::AlignCenter, .word_wrap = true});
    column->addWidget(summary_label);

    // The same box widget serves both outcomes; each branch gives it its own object name, style
    // sheet and inner layout.
    auto* box = new QWidget;
    // Asks Qt to paint the style sheet's background on this bare QWidget.
    box->setAttribute(Qt::WA_StyledBackground, true);
    if (reboot_required) {
        box->setObjectName(QStringLiteral("RebootBox"));
        box->setStyleSheet(styles::reboot_box_style());
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(20, 20, 20, 20);
        box_label = kit::plain_label(QStringLiteral("A system restart is required to apply changes."),
                                     {.sheet = styles::result_reboot_text_style(), .alignment = Qt::AlignCenter});
        inside->addWidget(box_label);
        // Created in this branch only: restart_btn stays null when no restart is needed, so code
        // outside must check it before use. The click is only passed on as restart_clicked;
        // nothing here restarts the computer.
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
        box_label = kit::plain_label(
            all_updated ? QStringLiteral("\u2705 Your system is now up to date.")
                        : QStringLiteral("\u26a0\ufe0f Some updates are still pending. Please review and try again."),
            {.sheet = styles::result_status_text_style(), .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        inside->addWidget(box_label, 0, Qt::AlignCenter);
    }
    column->addWidget(box);
    column->addSpacing(20);

    // The restart case is tested first. Without it, 3 of 3 installed gives "Return to Dashboard"
    // and 2 of 3 gives "Back to Scan Results". The button emits the same finish_clicked in all
    // three cases, so the receiver has to work out where to go.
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
