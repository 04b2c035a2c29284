#pragma once
// The two workers of the program's own update. Each serves one run on a thread
// of its own and reports through progress, status and finished only; finished
// comes at most once, and not at all after a cancellation was noticed.

#include <QString>
#include <QVariantMap>
#include <filesystem>

#include "app/program_update.h"
#include "core/worker.h"

namespace quorvane {

class APIClient;

// What the update dialog sees of either worker.
class UpdateWorker : public Worker {
    Q_OBJECT
public:
    // May be called from the GUI thread while the run executes on the worker's thread.
    void cancel() { request_stop(); }
    bool is_cancelled() const { return stop_requested(); }
    // After a ready download: the private folder holding the installer, handed over once.
    virtual std::optional<platform::PrivateTempFolder> take_download_folder() { return std::nullopt; }

signals:
    void progress(int percent);
    void status(const QString& text);
    void finished(bool ok, const QVariantMap& result);

protected:
    // An error that escaped the run still ends it with one finished.
    void on_failure(const std::string& message) override;
    virtual QString failure_text() const = 0;
};

class UpdateCheckWorker : public UpdateWorker {
    Q_OBJECT
public:
    UpdateCheckWorker(APIClient& api_client, int current_version_code);
    std::string worker_name() const override { return "UpdateCheckWorker"; }

protected:
    // Emits finished with the update record, {"up_to_date": true} or {"error": text}.
    void work() override;
    QString failure_text() const override { return "Unable to reach the update server."; }

private:
    APIClient& api_client;
    int current_version_code;
};

class UpdateDownloadWorker : public UpdateWorker {
    Q_OBJECT
public:
    UpdateDownloadWorker(APIClient& api_client, const QVariant& download_url, const QVariant& version,
                         const QString& checksum, bool is_mandatory);
    std::string worker_name() const override { return "UpdateDownloadWorker"; }
    // Tests shorten the waits and choose the folder the download goes under.
    void set_timeout(Timeout timeout) { timeout_ = timeout; }
    void set_temp_parent(std::filesystem::path parent) { temp_parent_ = std::move(parent); }
    std::optional<platform::PrivateTempFolder> take_download_folder() override { return std::exchange(folder_, {}); }

protected:
    // Emits finished with {version, installer_path, is_mandatory} or {"error": text}.
    void work() override;
    QString failure_text() const override { return "The download was interrupted. Please try again."; }

private:
    APIClient& api_client;
    QVariant download_url;
    QVariant version;
    QString checksum;
    bool is_mandatory;
    Timeout timeout_{10, 300};
    std::filesystem::path temp_parent_;
    std::optional<platform::PrivateTempFolder> folder_;  // written before finished, read after it
};

}  // namespace quorvane
