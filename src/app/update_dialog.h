#pragma once
// The small modal window of the program's own update: the check, the release
// notes, the installer download with its progress, and Install Now. Each worker
// runs on a thread of its own; the dialog reports its end through finished
// (accepted only once the installer was started).

#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "app/release_notes_dialog.h"
#include "app/update_dialog_frame.h"
#include "app/update_workers.h"
#include "core/worker.h"
#include "platform/private_temp_folder.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class APIClient;
class Database;

// Where the dialog's workers come from; empty members give the real ones.
struct UpdateWorkers {
    std::function<UpdateWorker*()> check;
    std::function<UpdateWorker*(const QVariantMap& update_meta, bool is_mandatory)> download;
};

class UpdateDialog : public UpdateDialogFrame {
    Q_OBJECT
public:
    // Starts the check before it returns.
    UpdateDialog(APIClient& api_client, int current_version_code, Database* database = nullptr,
                 QWidget* parent = nullptr, UpdateWorkers workers = {});
    // Waits for a worker still running (through its owner): it uses the client,
    // which may go next.
    ~UpdateDialog() override;

    // A second request: brings the dialog, or the release notes it is showing, to the front.
    void raise_and_activate();

    bool is_mandatory() const { return _is_mandatory; }
    const QString& installer_path() const { return _installer_path; }
    const QVariantMap& update_meta() const { return _update_meta; }
    bool worker_running() const { return _thread.is_running(); }
    UpdateWorker* worker() const { return static_cast<UpdateWorker*>(_thread.worker()); }
    ReleaseNotesDialog* release_notes() const { return _notes; }

    QLabel* status_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* secondary_button = nullptr;
    QPushButton* primary_button = nullptr;

public slots:
    void start_check();
    void start_download();

protected:
    void closeEvent(QCloseEvent* event) override;
    // An end without a started installer also removes its download.
    void done(int result) override;

private slots:
    void _on_status(const QString& text);
    void _on_check_finished(bool ok, const QVariantMap& result);
    void _on_download_finished(bool ok, const QVariantMap& result);
    void _run_installer();
    void _on_secondary_clicked();

private:
    void _start_worker(UpdateWorker* worker, const char* thread_name,
                       void (UpdateDialog::*on_result)(bool, const QVariantMap&));
    void _cancel_worker();
    void _set_primary(const QString& text, void (UpdateDialog::*action)());
    void _log_downloaded(const QVariant& version);

    APIClient& api_client;
    int current_version_code;
    Database* database;
    UpdateWorkers workers_;

    // The running or last worker and its thread; a new start replaces them.
    WorkerThread _thread;
    QString _installer_path;
    bool _is_mandatory = false;
    QVariantMap _update_meta;
    QPointer<ReleaseNotesDialog> _notes;
    // The private folder of the last download; removed with the dialog unless its
    // installer was started.
    std::optional<platform::PrivateTempFolder> download_folder_;
};

}  // namespace quorvane
