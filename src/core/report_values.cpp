#include "core/report_values.h"

#include <fmt/format.h>

namespace quorvane::report_values {

const nlohmann::json& component(const nlohmann::json& report, const char* key) {
    static const nlohmann::json empty = nlohmann::json::object();
    if (report.is_object()) {
        const auto it = report.find(key);
        if (it != report.end() && it->is_object()) return *it;
    }
    return empty;
}

std::string text_field(const nlohmann::json& component, const char* key, const std::string& fallback) {
    if (!component.is_object()) return fallback;
    const auto it = component.find(key);
    if (it == component.end() || it->is_null()) return fallback;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string gigabytes(const nlohmann::json& component, const char* key) {
    if (!component.is_object()) return "0";
    const auto it = component.find(key);
    if (it == component.end() || it->is_null()) return "0";
    if (it->is_number_float()) {
        std::string s = fmt::format("{}", it->get<double>());
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        return s;
    }
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string first_and_more(const std::string& first, std::size_t count) {
    if (count <= 1) return first;
    return first + " + " + std::to_string(count - 1) + " more";
}

std::string lines_or(const std::vector<std::string>& lines, const std::string& empty_text) {
    if (lines.empty()) return empty_text;
    std::string out = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) out += "\n" + lines[i];
    return out;
}

}  // namespace quorvane::report_values
