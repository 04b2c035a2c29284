#include "app/program_update.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <spdlog/spdlog.h>
#include <vector>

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

// At most MAX_RELEASE_NOTES_BYTES of the notes, ending on a whole UTF-8 character, then the mark.
std::string capped_release_notes(std::string notes) {
    if (notes.size() <= MAX_RELEASE_NOTES_BYTES) return notes;
    std::size_t end = MAX_RELEASE_NOTES_BYTES;
    while (end > 0 && (static_cast<unsigned char>(notes[end]) & 0xC0) == 0x80) --end;
    notes.resize(end);
    return notes + RELEASE_NOTES_CUT_MARK;
}

struct Version {
    std::vector<long long> numbers;
    bool pre_release = false;
};

std::optional<Version> parse_version(const std::string& raw) {
    const std::string text = trimmed(raw);
    std::size_t at = (!text.empty() && (text[0] == 'v' || text[0] == 'V')) ? 1 : 0;
    Version version;
    for (;;) {
        const std::size_t start = at;
        while (at < text.size() && at - start < 10 && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == start || (at < text.size() && text[at] >= '0' && text[at] <= '9')) return std::nullopt;
        version.numbers.push_back(std::stoll(text.substr(start, at - start)));
        if (at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9') {
            ++at;
            continue;
        }
        break;
    }
    version.pre_release = at < text.size();
    return version;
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
    record["release_notes"] = capped_release_notes(set_text(info, "release_notes", "No release notes provided."));
    record["release_date"] = set_text(info, "release_date", set_text(info, "released", "Unknown"));
    return record;
}

std::optional<int> compare_versions(const std::string& a, const std::string& b) {
    const auto left = parse_version(a);
    const auto right = parse_version(b);
    if (!left || !right) return std::nullopt;
    const std::size_t places = std::max(left->numbers.size(), right->numbers.size());
    for (std::size_t i = 0; i < places; ++i) {
        const long long x = i < left->numbers.size() ? left->numbers[i] : 0;
        const long long y = i < right->numbers.size() ? right->numbers[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    if (left->pre_release != right->pre_release) return left->pre_release ? -1 : 1;
    return 0;
}

UpdateCheckOutcome read_update_check_answer(const ApiResult& answer, const RunningVersion& running) {
    using Kind = UpdateCheckOutcome::Kind;
    if (!answer.ok) return {Kind::Failed, failed(set_text(answer.body, "error", "Unable to reach the update server."))};
    if (!is_set(answer.body, "success"))
        return {Kind::Failed, failed(set_text(answer.body, "message", "Update server returned an error."))};
    const UpdateCheckOutcome up_to_date{Kind::UpToDate, json{{"up_to_date", true}}};
    if (!is_set(answer.body, "update_available")) return up_to_date;

    const json info = answer.body.value("update_info", json::object());
    const json offered = info.is_object() ? info.value("version", json()) : json();
    const bool newer = !offered.is_null() && compare_versions(version_text(offered), running.version).value_or(0) > 0;
    const json code = info.is_object() ? info.value("version_code", json()) : json();
    const bool older_code = code.is_number_integer() && code.get<long long>() <= running.version_code;
    if (!newer || older_code) {
        spdlog::warn(
            "Update check offered version {} (version code {}), which is not newer than the running {} "
            "({}); it is not offered.",
            offered.is_null() ? "<none>" : offered.dump(), code.is_null() ? "<none>" : code.dump(), running.version,
            running.version_code);
        return up_to_date;
    }
    return {Kind::UpdateFound, make_update_record(info)};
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
