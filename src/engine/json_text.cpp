#include "engine/json_text.h"

namespace quorvane {
namespace {

using nlohmann::ordered_json;

void write(const ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += ordered_json(key).dump(-1, ' ', true, ordered_json::error_handler_t::replace);
            out += ": ";
            write(item, out);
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
        out += value.dump(-1, ' ', true, ordered_json::error_handler_t::replace);
    }
}

}  // namespace

std::string to_json_text(const ordered_json& value) {
    std::string out;
    write(value, out);
    return out;
}

std::string to_json_text_indented(const ordered_json& value, int indent) {
    return value.dump(indent, ' ', true, ordered_json::error_handler_t::replace);
}

}  // namespace quorvane
