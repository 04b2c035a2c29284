#include "pages/backup_listing.h"

#include <QDate>

#include <algorithm>
#include <regex>

#include "base/text.h"

namespace quorvane {
namespace fs = std::filesystem;

BackupListing list_backup_archives(const std::optional<std::string>& folder) {
    BackupListing listing;
    std::error_code ec;
    if (!folder || folder->empty() || !fs::exists(fs::path(*folder), ec)) return listing;
    const fs::path root(*folder);
    std::vector<std::string> paths;
    fs::directory_iterator it(root, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (lower(name).ends_with(".zip")) paths.push_back((root / name).string());
    }
    if (ec) {
        listing.outcome = BackupListing::Outcome::Unreadable;
        listing.error = ec.message();
        return listing;
    }
    // The full paths' code points decide; they share the folder, so the names do.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) listing.names.push_back(fs::path(p).filename().string());
    listing.outcome = BackupListing::Outcome::Listed;
    return listing;
}

namespace {

std::optional<QString> twelve_hour_date(const std::string& text) {
    static const std::regex form(R"(^(\d{1,2})-(\d{1,2})-(\d{4}) (\d{1,2}):(\d{1,2}):(\d{1,2})$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    const int day = std::stoi(m[1]), month = std::stoi(m[2]), year = std::stoi(m[3]);
    const int hour = std::stoi(m[4]), minute = std::stoi(m[5]), second = std::stoi(m[6]);
    if (!QDate(year, month, day).isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1-%2-%3 %4:%5:%6 %7")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(h12, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace

std::optional<BackupDetails> backup_details(const nlohmann::ordered_json& metadata, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<BackupDetails> {
        if (error) *error = why;
        return std::nullopt;
    };
    BackupDetails details;
    details.date = QStringLiteral("Unknown");
    if (const auto it = metadata.find("creation_date"); it != metadata.end()) {
        if (!it->is_string()) return fail("creation_date is not text");
        const auto& text = it->get_ref<const std::string&>();
        if (text != "Unknown") {
            auto date = twelve_hour_date(text);
            if (!date) return fail("time data '" + text + "' does not match format '%d-%m-%Y %H:%M:%S'");
            details.date = *date;
        }
    }
    if (const auto it = metadata.find("number_of_drivers"); it != metadata.end()) {
        const bool whole = it->is_number_unsigned() || (it->is_number_integer() && it->get<long long>() >= 0);
        if (!whole) return fail("number_of_drivers is not a whole number");
        details.drivers = it->get<long long>();
    }
    return details;
}

std::vector<CheckTreeGroup> restore_groups(const nlohmann::ordered_json& metadata) {
    std::vector<CheckTreeGroup> groups;
    const auto list = metadata.find("driver_names");
    if (list == metadata.end() || !list->is_array()) return groups;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        const auto name = entry.find("name");
        const auto category = entry.find("category");
        const std::string leaf = name != entry.end() && name->is_string() ? name->get<std::string>()
                                                                          : std::string("Unknown");
        std::string group = category != entry.end() && category->is_string() ? category->get<std::string>() : "";
        if (group.empty()) group = "Other";
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const CheckTreeGroup& g) { return g.category == group; });
        if (it == groups.end()) {
            groups.push_back({group, {leaf}});
        } else {
            it->leaves.push_back(leaf);
        }
    }
    return groups;
}

}  // namespace quorvane
