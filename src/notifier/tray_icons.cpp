#include "notifier/tray_icons.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <system_error>

#include "platform/new_file.h"
#include "platform/private_files.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// "tmp", eight of [a-z0-9_], ".ico".
std::string temporary_icon_name() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    const std::string bytes = platform::random_bytes(8);
    std::string name = "tmp";
    for (unsigned char b : bytes) name += alphabet[b % (sizeof alphabet - 1)];
    return name + ".ico";
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text, std::string* error) {
    std::string symbols;
    for (char c : text)
        if (base64_value(c) >= 0 || c == '=') symbols += c;
    const auto fail = [&](const char* why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (symbols.size() % 4 != 0) return fail("Incorrect padding");
    std::string out;
    out.reserve(symbols.size() / 4 * 3);
    for (std::size_t i = 0; i < symbols.size(); i += 4) {
        const bool last = i + 4 == symbols.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = symbols[i + k];
            if (c == '=') {
                if (!last || k < 2) return fail("Invalid padding");
                ++padding;
                values[k] = 0;
            } else {
                if (padding) return fail("Invalid padding");
                values[k] = base64_value(c);
            }
        }
        const unsigned group = static_cast<unsigned>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
        out += static_cast<char>(group >> 16);
        if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(group & 0xFF);
    }
    return out;
}

platform::ui::HICON _load_menu_icon(const std::string& filename, int size, const IconTable& table) {
    const auto entry = table.find(filename);
    if (entry == table.end() || entry->second.empty()) {
        spdlog::error("No embedded icon data for {}", filename);
        return 0;
    }
    std::string why;
    const auto bytes = decode_base64(entry->second, &why);
    if (!bytes) {
        spdlog::error("Failed to decode embedded icon {}: {}", filename, why);
        return 0;
    }
    return _load_icon_from_bytes(*bytes, size);
}

platform::ui::HICON _load_icon_from_bytes(const std::string& icon_bytes, int size) {
    fs::path file;
    try {
        const fs::path folder = platform::system_temp_folder();
        for (int attempt = 0;; ++attempt) {
            const fs::path candidate = folder / temporary_icon_name();
            std::string error;
            const auto made = platform::write_new_file(candidate, icon_bytes, &error);
            if (made == platform::NewFile::Created) {
                file = candidate;
                break;
            }
            if (made == platform::NewFile::Failed || attempt >= 100)
                throw std::runtime_error(error.empty() ? "no free temporary file name" : error);
        }
    } catch (const std::exception& e) {
        spdlog::error("Failed to load embedded icon: {}", e.what());
        return 0;
    }
    const platform::ui::HICON icon = platform::ui::load_icon_file(file, size, size);
    std::error_code ec;
    fs::remove(file, ec);
    return icon;
}

}  // namespace quorvane
