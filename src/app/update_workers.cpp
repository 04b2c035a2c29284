#include "app/update_workers.h"

#include "base/api_paths.h"
#include "base/config.h"
#include "core/api_client.h"
#include "core/qt_text.h"
#include "engine/json_variant.h"

namespace quorvane {
namespace {

using json = nlohmann::json;

// A value handed over from the update record, back as JSON (absent stays null).
json to_json(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return nullptr;
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        default:
            return value.toString().toStdString();
    }
}

}  // namespace

void UpdateWorker::on_failure(const std::string&) {
    if (!is_cancelled()) emit finished(false, QVariantMap{{"error", failure_text()}});
}

UpdateCheckWorker::UpdateCheckWorker(APIClient& client, int version_code)
    : api_client(client), current_version_code(version_code) {}

void UpdateCheckWorker::work() {
    emit status("Checking for updates...");
    emit progress(20);
    const ApiResult answer =
        require_json_object(api_client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, {{"version_code", current_version_code}}),
                            ApiPaths::CHECK_APP_UPD_ENDPOINT);
    if (is_cancelled()) return;
    const auto outcome = read_update_check_answer(answer, {Config::APP_VER, current_version_code});
    switch (outcome.kind) {
        case UpdateCheckOutcome::Kind::Failed:
            emit finished(false, to_variant_map(outcome.result));
            return;
        case UpdateCheckOutcome::Kind::UpToDate:
            emit status("You're on the latest version.");
            emit progress(100);
            emit finished(false, to_variant_map(outcome.result));
            return;
        case UpdateCheckOutcome::Kind::UpdateFound:
            emit progress(100);
            emit status(to_qstring("Update v" + version_text(outcome.result.value("version", json())) + " available."));
            emit finished(true, to_variant_map(outcome.result));
            return;
    }
}

UpdateDownloadWorker::UpdateDownloadWorker(APIClient& client, const QVariant& url, const QVariant& new_version,
                                           const QString& expected_checksum, bool mandatory)
    : api_client(client),
      download_url(url),
      version(new_version),
      checksum(expected_checksum),
      is_mandatory(mandatory) {}

void UpdateDownloadWorker::work() {
    const json version_value = to_json(version);
    emit status(to_qstring("Downloading update " + version_text(version_value) + "..."));
    emit progress(0);
    InstallerDownload request{to_json(download_url), version_value, checksum.toStdString(), timeout_, temp_parent_};
    auto outcome = download_installer(
        api_client, request, {[this](int percent) { emit progress(percent); }, [this] { return is_cancelled(); }});
    switch (outcome.kind) {
        case InstallerDownloadOutcome::Kind::Cancelled:
            return;
        case InstallerDownloadOutcome::Kind::Failed:
            emit finished(false, to_variant_map(json{{"error", outcome.error}}));
            return;
        case InstallerDownloadOutcome::Kind::Ready:
            folder_ = std::move(outcome.folder);
            emit status("Update downloaded.");
            emit finished(true, QVariantMap{{"version", version},
                                            {"installer_path", QString::fromStdString(outcome.installer_path.string())},
                                            {"is_mandatory", is_mandatory}});
            return;
    }
}

}  // namespace quorvane
