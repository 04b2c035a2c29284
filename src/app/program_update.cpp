#include "app/program_update.h"

#include <QList>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <spdlog/spdlog.h>

#include "base/api_paths.h"
#include "base/digest.h"
#include "platform/private_files.h"
#include "platform/program_file.h"
#include "platform/process_start.h"
#include "platform/verified_executable.h"
#include "base/text.h"

namespace quorvane {
namespace {

using json = nlohmann::json;

constexpr size_t PIECE_SIZE = 65536;

const char* const TEXT_NO_URL = "No download URL available.";
const char* const TEXT_NOT_STARTED = "Couldn't start the download. Please try again.";
const char* const TEXT_INTERRUPTED = "The download was interrupted. Please try again.";
const char* const TEXT_VERIFICATION = "The downloaded file failed verification. Please try again.";

json failed(const std::string& text) { return json{{"error", text}}; }

// A member's text when it is a set text; `fallback` otherwise.
std::string set_text(const json& object, const char* key, const std::string& fallback) {
    if (!is_set(object, key)) return fallback;
    const json& value = object[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The whole number in a content-length header; 0 for anything else.
long long content_length(const std::string& header) {
    const std::string text = trimmed(header);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(text);
}

}  // namespace

bool is_set(const json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    if (it == object.end()) return false;
    const json& value = *it;
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<long long>() != 0;
    if (value.is_number_unsigned()) return value.get<unsigned long long>() != 0;
    if (value.is_number_float()) return value.get<double>() != 0.0;
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return !value.empty();
    return true;
}

json make_update_record(const json& update_info) {
    const json info = update_info.is_object() ? update_info : json::object();
    json record = json::object();
    if (info.contains("version")) record["version"] = info["version"];
    if (info.contains("download_url")) record["download_url"] = info["download_url"];
    record["sha256_checksum"] = lower(trimmed(set_text(info, "sha256_checksum", "")));
    record["is_mandatory"] = is_set(info, "is_mandatory");
    record["release_notes"] = set_text(info, "release_notes", "No release notes provided.");
    record["release_date"] = set_text(info, "release_date", set_text(info, "released", "Unknown"));
    return record;
}

UpdateCheckOutcome read_update_check_answer(const ApiResult& answer) {
    using Kind = UpdateCheckOutcome::Kind;
    if (!answer.ok) return {Kind::Failed, failed(set_text(answer.body, "error", "Unable to reach the update server."))};
    if (!is_set(answer.body, "success"))
        return {Kind::Failed, failed(set_text(answer.body, "message", "Update server returned an error."))};
    if (!is_set(answer.body, "update_available")) return {Kind::UpToDate, json{{"up_to_date", true}}};
    return {Kind::UpdateFound, make_update_record(answer.body.value("update_info", json::object()))};
}

std::string version_text(const json& version) {
    if (version.is_null()) return {};
    return version.is_string() ? version.get<std::string>() : version.dump();
}

std::string installer_file_name(const json& version) {
    const QString text = QString::fromStdString(version_text(version));
    QString safe;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'.' || c == U'-' || c == U'_') safe += QString::fromUcs4(&c, 1);
    }
    return "update_installer_" + safe.toStdString() + ".exe";
}

InstallerDownloadOutcome download_installer(APIClient& client, const InstallerDownload& request,
                                            const InstallerDownloadHooks& hooks) {
    using Kind = InstallerDownloadOutcome::Kind;
    const auto progress = [&](int value) {
        if (hooks.progress) hooks.progress(value);
    };
    const auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };

    const std::string url = request.download_url.is_string() ? request.download_url.get<std::string>() : "";
    if (url.empty()) return {Kind::Failed, TEXT_NO_URL, {}, {}};

    std::unique_ptr<ApiStream> stream;
    try {
        stream = client.open_file_download(url, request.timeout);
    } catch (const std::exception& error) {
        spdlog::warn("Update download failed to start: {}", error.what());
        return {Kind::Failed, TEXT_NOT_STARTED, {}, {}};
    }

    const auto interrupted = [&](const std::string& description) {
        spdlog::warn("Update download interrupted: {}", description);
        return InstallerDownloadOutcome{Kind::Failed, TEXT_INTERRUPTED, {}, {}};
    };
    // The folder's place is not named in the log.
    auto folder = platform::PrivateTempFolder::create(INSTALLER_FOLDER_PREFIX, request.temp_parent);
    if (!folder) return interrupted("cannot create the download folder");
    const auto path = *folder / installer_file_name(request.version);
    // A new file that nobody else can have placed or linked there; startable by its owner.
    std::string file_error;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::create_new_file(path, &file_error), &std::fclose);
    if (!file || !platform::make_program_startable(path, &file_error))
        return interrupted("cannot create the installer file: " + file_error);

    const long long total = content_length(stream->header("content-length"));
    long long downloaded = 0;
    Sha256 digest;
    std::vector<char> piece(PIECE_SIZE);
    std::string failure;
    for (;;) {
        size_t n = 0;
        try {
            n = stream->read(piece.data(), piece.size());
        } catch (const std::exception& error) {
            failure = error.what();
            break;
        }
        if (cancelled()) {
            stream->close();
            return {Kind::Cancelled, {}, {}, {}};
        }
        if (n == 0) break;
        if (std::fwrite(piece.data(), 1, n, file.get()) != n) {
            failure = std::string("cannot write the installer file: ") + std::strerror(errno);
            break;
        }
        digest.add(piece.data(), n);
        downloaded += static_cast<long long>(n);
        if (total > 0)
            progress(static_cast<int>(std::min(95.0, std::floor(static_cast<double>(downloaded) / total * 100))));
    }
    stream->close();
    if (!failure.empty() && cancelled()) return {Kind::Cancelled, {}, {}, {}};
    if (std::fclose(file.release()) != 0 && failure.empty())
        failure = std::string("cannot write the installer file: ") + std::strerror(errno);
    if (!failure.empty()) return interrupted(failure);

    const std::string actual = digest.hex();
    if (request.checksum.empty() || request.checksum != actual) {
        spdlog::warn("Downloaded installer failed checksum verification. Expected {}, got {}.",
                     request.checksum.empty() ? "no checksum" : request.checksum, actual);
        return {Kind::Failed, TEXT_VERIFICATION, {}, {}};
    }
    progress(100);
    return {Kind::Ready, {}, path, std::move(folder)};
}

InstallerStart start_installer(const std::filesystem::path& path, const std::string& sha256_hex) {
    using Kind = InstallerStart::Kind;
    int error = 0;
    const auto exe = open_digest_checked_executable(path, sha256_hex, &error);
    if (!exe) {
        if (error == ENOENT) return {Kind::NotFound, {}};
        if (error == EBADMSG) return {Kind::Changed, "the file no longer matches the verified download"};
        return {Kind::Failed, std::strerror(error)};
    }
    try {
        StartRequest request;
        request.argv = {path.string()};
        request.exec_fd = exe->fd();
        start_detached(request);
    } catch (const std::system_error& e) {
        return {Kind::Failed, e.code().message()};
    }
    return {Kind::Started, {}};
}

}  // namespace quorvane
