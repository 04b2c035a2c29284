#include "core/database/json_text.h"

namespace quorvane {
namespace {

template <class Json>
void write(const Json& value, std::string& out, typename Json::error_handler_t invalid_utf8) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += Json(it.key()).dump(-1, ' ', true);
            out += ": ";
            write(it.value(), out, invalid_utf8);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            write(item, out, invalid_utf8);
        }
        out += ']';
    } else {
        // Scalars: the library's own escaping, ASCII only, surrogate pairs beyond the BMP.
        out += value.dump(-1, ' ', true, invalid_utf8);
    }
}

}  // namespace

std::string to_json_text(const nlohmann::ordered_json& value) {
    return to_json_text(value, nlohmann::ordered_json::error_handler_t::replace);
}

std::string to_json_text(const nlohmann::json& value) {
    std::string out;
    write(value, out, nlohmann::json::error_handler_t::replace);
    return out;
}

std::string to_json_text(const nlohmann::ordered_json& value, nlohmann::ordered_json::error_handler_t invalid_utf8) {
    std::string out;
    write(value, out, invalid_utf8);
    return out;
}

}  // namespace quorvane
