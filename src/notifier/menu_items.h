#pragma once
// The tray menu's commands and the geometry of its owner-drawn rows.

#include <array>
#include <cstdint>
#include <string>

#include "base/ipc_protocol.h"

namespace quorvane {

struct MenuItem {
    std::uint32_t id;
    const char* label;
    const char* icon_file;
};

inline constexpr std::array<MenuItem, 5> MENU_ITEMS{{
    {Win32Const::ID_RUN_SCAN, "Run Scan", "run_scan.ico"},
    {Win32Const::ID_BACKUP, "Backup", "backup.ico"},
    {Win32Const::ID_CHECK_UPDATES, "Check for updates", "check_updates.ico"},
    {Win32Const::ID_SETTINGS, "Settings", "settings.ico"},
    {Win32Const::ID_QUIT, "Exit", "exit.ico"},
}};

inline constexpr int ICON_SIZE = 18;
inline constexpr int ITEM_HEIGHT = 28;
inline constexpr int ICON_LEFT_PADDING = 12;
inline constexpr int ICON_TEXT_GAP = 10;
inline constexpr int TEXT_RIGHT_PADDING = 18;
inline constexpr const char* MENU_FONT_NAME = "Segoe UI";
inline constexpr int MENU_FONT_HEIGHT = -14;

}  // namespace quorvane
