#include "engine/update_record.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace quorvane {
namespace {

using nlohmann::json;

struct TextMember {
    const char* key;
    OptText UpdateRecord::*field;
};

const std::array<TextMember, 12> TEXT_MEMBERS{{
    {"device_id", &UpdateRecord::device_id},
    {"driver_id", &UpdateRecord::driver_id},
    {"device_name", &UpdateRecord::device_name},
    {"inf_name", &UpdateRecord::inf_name},
    {"category", &UpdateRecord::category},
    {"download_url", &UpdateRecord::download_url},
    {"file_name", &UpdateRecord::file_name},
    {"sha256", &UpdateRecord::sha256},
    {"current_version", &UpdateRecord::current_version},
    {"latest_version", &UpdateRecord::latest_version},
    {"release_date", &UpdateRecord::release_date},
    {"fail_reason", &UpdateRecord::fail_reason},
}};

struct ListMember {
    const char* key;
    std::optional<std::vector<OptText>> UpdateRecord::*field;
};

const std::array<ListMember, 2> LIST_MEMBERS{{
    {"affected_devices", &UpdateRecord::affected_devices},
    {"affected_device_ids", &UpdateRecord::affected_device_ids},
}};

constexpr const char* SILENT_INSTALL_CMD = "silent_install_cmd";
struct FlagMember {
    const char* key;
    std::optional<bool> UpdateRecord::*field;
};

const std::array<FlagMember, 2> FLAG_MEMBERS{{
    {"reboot_required", &UpdateRecord::reboot_required},
    {"is_whql", &UpdateRecord::is_whql},
}};

UpdateRecordParse refuse(const std::string& why) { return {std::nullopt, why}; }

}  // namespace

std::string UpdateRecord::target_id() const {
    if (device_id && !device_id->empty()) return *device_id;
    return driver_id.value_or("");
}

json UpdateRecord::to_json() const {
    json out = other;
    for (const auto& member : TEXT_MEMBERS)
        if (const OptText& value = this->*member.field) out[member.key] = *value;
    for (const auto& member : LIST_MEMBERS)
        if (const auto& value = this->*member.field) {
            json texts = json::array();
            for (const OptText& text : *value) texts.push_back(text ? json(*text) : json(nullptr));
            out[member.key] = std::move(texts);
        }
    if (silent_install_cmd) out[SILENT_INSTALL_CMD] = *silent_install_cmd ? json(**silent_install_cmd) : json(nullptr);
    for (const auto& member : FLAG_MEMBERS)
        if (const auto& value = this->*member.field) out[member.key] = *value;
    return out;
}

UpdateRecordParse parse_update_record(const json& value) {
    if (!value.is_object()) return refuse("the entry is not an object");
    UpdateRecord record;
    for (const auto& [key, member] : value.items()) {
        const auto text =
            std::find_if(TEXT_MEMBERS.begin(), TEXT_MEMBERS.end(), [&](const TextMember& m) { return key == m.key; });
        const auto list =
            std::find_if(LIST_MEMBERS.begin(), LIST_MEMBERS.end(), [&](const ListMember& m) { return key == m.key; });
        const auto flag =
            std::find_if(FLAG_MEMBERS.begin(), FLAG_MEMBERS.end(), [&](const FlagMember& m) { return key == m.key; });
        if (key == SILENT_INSTALL_CMD) {
            if (member.is_null()) record.silent_install_cmd = OptText{};
            else if (member.is_string())
                record.silent_install_cmd = OptText{member.get<std::string>()};
            else
                return refuse("'" + key + "' is neither text nor null");
        } else if (member.is_null()) {
            record.other[key] = member;
        } else if (text != TEXT_MEMBERS.end()) {
            if (!member.is_string()) return refuse("'" + key + "' is not text");
            record.*(text->field) = member.get<std::string>();
        } else if (list != LIST_MEMBERS.end()) {
            if (!member.is_array()) return refuse("'" + key + "' is not a list");
            std::vector<OptText> texts;
            for (const auto& element : member) {
                if (element.is_null()) texts.emplace_back();
                else if (element.is_string())
                    texts.emplace_back(element.get<std::string>());
                else
                    return refuse("'" + key + "' holds an entry that is neither text nor null");
            }
            record.*(list->field) = std::move(texts);
        } else if (flag != FLAG_MEMBERS.end()) {
            if (!member.is_boolean()) return refuse("'" + key + "' is not true or false");
            record.*(flag->field) = member.get<bool>();
        } else {
            record.other[key] = member;
        }
    }
    return {std::move(record), {}};
}

std::vector<UpdateRecord> parse_update_records(const json& list) {
    if (!list.is_array()) throw std::invalid_argument("the update list is not a list");
    std::vector<UpdateRecord> records;
    for (std::size_t i = 0; i < list.size(); ++i) {
        UpdateRecordParse parsed = parse_update_record(list[i]);
        if (!parsed.record)
            throw std::invalid_argument("update entry " + std::to_string(i + 1) + " refused: " + parsed.refused);
        records.push_back(std::move(*parsed.record));
    }
    return records;
}

UpdateSummary UpdateSummary::stopped(int total, const std::string& reason) {
    UpdateSummary summary;
    summary.total = total;
    summary.failed_details = std::vector<FailedUpdate>{{STOPPED_DEVICE, reason}};
    return summary;
}

std::optional<std::string> UpdateSummary::stop_reason() const {
    if (failed_details)
        for (const FailedUpdate& failed : *failed_details)
            if (failed.device_name == STOPPED_DEVICE) return failed.reason;
    return std::nullopt;
}

nlohmann::ordered_json UpdateSummary::to_json() const {
    nlohmann::ordered_json out{{"total", total},
                               {"downloaded", downloaded},
                               {"download_failed", download_failed},
                               {"installed", installed},
                               {"install_failed", install_failed}};
    if (failed_details) {
        out["failed_details"] = nlohmann::ordered_json::array();
        for (const FailedUpdate& failed : *failed_details)
            out["failed_details"].push_back({{"device_name", failed.device_name}, {"reason", failed.reason}});
    }
    return out;
}

}  // namespace quorvane
