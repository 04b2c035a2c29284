#pragma once
// The notifier's pictures: whole .ico files built into the program as Base64
// text, turned into icon handles of a requested size through a short-lived file.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/user_interface.h"

namespace quorvane {

using IconTable = std::map<std::string, std::string>;

// File name -> Base64 of the whole .ico file (generated at build time).
extern const IconTable ICON_DATA;

inline const std::string APP_ICON_FILENAME = "app_icon.ico";
inline constexpr int TRAY_ICON_SIZE = 32;

// Standard Base64, characters outside the alphabet skipped; nothing when what
// remains does not make whole, correctly padded groups of four.
std::optional<std::string> decode_base64(std::string_view text, std::string* error = nullptr);

// A new icon handle for the table's entry at size x size, or 0 after logging why.
platform::ui::HICON _load_menu_icon(const std::string& filename, int size, const IconTable& table = ICON_DATA);
// Through a new "tmp<8 random>.ico" file in the user's temporary folder,
// removed again on every path.
platform::ui::HICON _load_icon_from_bytes(const std::string& icon_bytes, int size);

}  // namespace quorvane
