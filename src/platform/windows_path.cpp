#include "platform/windows_path.h"

#include <cctype>

namespace quorvane::platform {

std::optional<WindowsDrivePath> split_windows_drive_path(std::string_view windows_path) {
    if (windows_path.size() < 3 || windows_path[1] != ':' || windows_path[2] != '\\') return std::nullopt;
    WindowsDrivePath out;
    out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path[0])));
    if (out.drive < 'A' || out.drive > 'Z') return std::nullopt;
    std::string_view rest = windows_path.substr(3);
    while (!rest.empty()) {
        const auto cut = rest.find('\\');
        std::string part(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty() || part == ".") continue;
        if (part == ".." || part.find('/') != std::string::npos) return std::nullopt;
        out.parts.push_back(std::move(part));
    }
    return out;
}

}  // namespace quorvane::platform
