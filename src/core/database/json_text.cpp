#include "core/database/json_text.h"

namespace quorvane {
namespace {

template <class Json>
void write(const Json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += Json(it.key()).dump(-1, ' ', true);
            out += ": ";
            write(it.value(), out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            write(item, out);
        }
        out += ']';
    } else {
        // Scalars: the library's own escaping, ASCII only, surrogate pairs beyond the BMP.
        out += value.dump(-1, ' ', true, Json::error_handler_t::replace);
    }
}

}  // namespace

std::string to_json_text(const nlohmann::ordered_json& value) {
    std::string out;
    write(value, out);
    return out;
}

std::string to_json_text(const nlohmann::json& value) {
    std::string out;
    write(value, out);
    return out;
}

}  // namespace quorvane
