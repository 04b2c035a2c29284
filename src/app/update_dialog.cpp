#include "app/update_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "app/dialog_title_bar.h"
#include "app/program_update.h"
#include "app/release_notes_dialog.h"
#include "app/update_workers.h"
#include "core/database/store_event_logger.h"
#include "ui/message_box.h"

namespace quorvane {
namespace {

constexpr int CANCEL_WAIT_MS = 2000;

QString text_or(const QVariantMap& map, const char* key, const QString& fallback) {
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull() && !value.toString().isEmpty() ? value.toString() : fallback;
}

}  // namespace

UpdateDialog::UpdateDialog(APIClient& client, int version_code, Database* store, QWidget* parent, UpdateWorkers workers)
    : UpdateDialogFrame(parent, "UpdateDialog", "Check for Updates", QSize(420, 200), false, 15),
      api_client(client),
      current_version_code(version_code),
      database(store),
      workers_(std::move(workers)) {
    if (!workers_.check) workers_.check = [this] { return new UpdateCheckWorker(api_client, current_version_code); };
    if (!workers_.download) {
        workers_.download = [this](const QVariantMap& meta, bool mandatory) {
            return new UpdateDownloadWorker(api_client, meta.value("download_url"), meta.value("version"),
                                            meta.value("sha256_checksum").toString(), mandatory);
        };
    }

    setWindowTitle("Check for Updates");

    // Worker and backend texts are shown as they are, never as markup.
    status_label = new QLabel("Checking for the latest version...", content);
    status_label->setTextFormat(Qt::PlainText);
    status_label->setWordWrap(true);
    column->addWidget(status_label);

    progress_bar = new QProgressBar(content);
    progress_bar->setValue(0);
    column->addWidget(progress_bar);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    secondary_button = new QPushButton("Cancel", content);
    secondary_button->setObjectName("SecondaryBtn");
    connect(secondary_button, &QPushButton::clicked, this, &UpdateDialog::_on_secondary_clicked);
    buttons->addWidget(secondary_button);
    primary_button = new QPushButton("Retry", content);
    primary_button->hide();
    connect(primary_button, &QPushButton::clicked, this, &UpdateDialog::start_check);
    buttons->addWidget(primary_button);
    column->addLayout(buttons);

    start_check();
}

UpdateDialog::~UpdateDialog() { _cancel_worker(); }

void UpdateDialog::raise_and_activate() {
    QWidget* front = (_notes && _notes->isVisible()) ? static_cast<QWidget*>(_notes.data()) : this;
    if (front == this && isHidden()) show();
    front->raise();
    front->activateWindow();
}

void UpdateDialog::_start_worker(UpdateWorker* worker, const char* thread_name,
                                 void (UpdateDialog::*on_result)(bool, const QVariantMap&)) {
    connect(worker, &UpdateWorker::status, this, &UpdateDialog::_on_status);
    connect(worker, &UpdateWorker::progress, progress_bar, &QProgressBar::setValue);
    connect(worker, &UpdateWorker::finished, this, on_result);
    _thread.start(worker, thread_name);
}

void UpdateDialog::_set_primary(const QString& text, void (UpdateDialog::*action)()) {
    disconnect(primary_button, &QPushButton::clicked, nullptr, nullptr);
    primary_button->setText(text);
    connect(primary_button, &QPushButton::clicked, this, action);
}

void UpdateDialog::start_check() {
    primary_button->hide();
    secondary_button->setText("Cancel");
    secondary_button->show();
    progress_bar->setValue(0);
    status_label->setText("Checking for the latest version...");
    _start_worker(workers_.check(), "UpdateCheckThread", &UpdateDialog::_on_check_finished);
}

void UpdateDialog::_on_status(const QString& text) {
    if (!text.isEmpty()) status_label->setText(text);
}

void UpdateDialog::_on_check_finished(bool ok, const QVariantMap& result) {
    // A result that was already under way when the user cancelled is not acted on.
    if (sender() != worker() || worker()->is_cancelled()) return;
    if (ok) {
        _update_meta = result;
        _is_mandatory = result.value("is_mandatory").toBool();
        title_bar->set_mandatory(_is_mandatory);
        hide();
        QPointer<UpdateDialog> self(this);
        auto* notes = new ReleaseNotesDialog(_update_meta, parentWidget());
        _notes = notes;
        notes->exec();
        if (!self) return;
        const bool download = _notes && _notes->should_download;
        delete _notes.data();
        if (download) {
            start_download();
        } else {
            // Declined, or (for a mandatory update) ended from outside: the dialog ends
            // rather than staying hidden behind every later request.
            _on_secondary_clicked();
        }
        return;
    }
    if (result.value("up_to_date").toBool()) {
        status_label->setText("You're already on the latest version.");
        progress_bar->setValue(100);
        secondary_button->setText("Close");
        return;
    }
    status_label->setText(text_or(result, "error", "Something went wrong while checking for updates."));
    progress_bar->setValue(0);
    secondary_button->setText("Close");
    _set_primary("Retry", &UpdateDialog::start_check);
    primary_button->show();
}

void UpdateDialog::start_download() {
    show();
    primary_button->hide();
    secondary_button->setText("Cancel");
    secondary_button->show();
    progress_bar->setValue(0);
    status_label->setText("Downloading update...");
    _installer_path.clear();
    download_folder_.reset();
    _start_worker(workers_.download(_update_meta, _is_mandatory), "UpdateDownloadThread",
                  &UpdateDialog::_on_download_finished);
}

void UpdateDialog::_on_download_finished(bool ok, const QVariantMap& result) {
    if (sender() != worker() || worker()->is_cancelled()) return;
    if (ok) {
        _installer_path = result.value("installer_path").toString();
        download_folder_ = worker()->take_download_folder();
        const QString version = result.value("version").toString();
        status_label->setText("Version " + version + " downloaded and ready to install.");
        _set_primary("Install Now", &UpdateDialog::_run_installer);
        primary_button->show();
        secondary_button->hide();
        _log_downloaded(result.value("version"));
        return;
    }
    status_label->setText(text_or(result, "error", "Download failed."));
    progress_bar->setValue(0);
    secondary_button->setText("Close");
    _set_primary("Retry Download", &UpdateDialog::start_download);
    primary_button->show();
}

void UpdateDialog::_log_downloaded(const QVariant& version) {
    if (database)
        record_store_event(database, "Update " + version.toString().toStdString() + " downloaded successfully.", "INFO",
                           "");
}

void UpdateDialog::_run_installer() {
    const auto offer_download_again = [this] {
        _set_primary("Retry Download", &UpdateDialog::start_download);
        primary_button->show();
    };
    const std::filesystem::path path = _installer_path.toStdString();
    std::error_code ec;
    const auto missing = [&] {
        AppMessageBox::error("Installer not found",
                             "The downloaded installer could not be located. Please try downloading again.", this);
        offer_download_again();
    };
    if (_installer_path.isEmpty() || !std::filesystem::exists(path, ec)) return missing();

    const auto start = start_installer(path, _update_meta.value("sha256_checksum").toString().toStdString());
    using Kind = InstallerStart::Kind;
    if (start.kind == Kind::NotFound) return missing();
    if (start.kind != Kind::Started) {
        const QString reason = QString::fromStdString(start.description);
        const bool changed = start.kind == Kind::Changed;
        AppMessageBox::error("Couldn't launch installer",
                             "The installer downloaded but couldn't be started automatically: " + reason + "\n\n" +
                                 (changed ? "Please download it again." : "You can try clicking 'Install Now' again."),
                             this);
        // Bytes that no longer match cannot be run; only a new download helps.
        if (changed) offer_download_again();
        return;
    }
    // The installer runs from its folder: it stays.
    if (download_folder_) download_folder_->release();
    accept();
}

void UpdateDialog::_on_secondary_clicked() {
    _cancel_worker();
    reject();
}

void UpdateDialog::done(int result) {
    if (result != QDialog::Accepted) download_folder_.reset();
    UpdateDialogFrame::done(result);
}

// Bounded, so the GUI thread never hangs on a network call; a worker still inside
// one ends on its own afterwards and emits nothing.
void UpdateDialog::_cancel_worker() {
    if (UpdateWorker* running = worker()) running->cancel();
    if (_thread.is_running()) {
        _thread.thread()->quit();
        _thread.thread()->wait(CANCEL_WAIT_MS);
    }
}

void UpdateDialog::closeEvent(QCloseEvent* event) {
    if (_is_mandatory && _installer_path.isEmpty()) {
        event->ignore();
        return;
    }
    _cancel_worker();
    QDialog::closeEvent(event);
}

}  // namespace quorvane
