#include "engine/update_callbacks.h"

namespace quorvane {

std::string record_text(const nlohmann::json& record, const char* key, const std::string& fallback) {
    if (!record.is_object()) return fallback;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

std::string record_driver_id(const nlohmann::json& record) {
    std::string id = record_text(record, "device_id");
    if (id.empty()) id = record_text(record, "driver_id");
    return id;
}

}  // namespace quorvane
