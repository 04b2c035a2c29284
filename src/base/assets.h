/*
 * Names each embedded picture once, so that code refers to a constant and not to a repeated path.
 * The values are compile-time views of literals: they need no start-up code, can be read from any
 * static initialiser and never dangle. Nothing here loads a picture or checks that it exists, so a
 * path that differs from the embedded resource still compiles and shows up only when the picture
 * is used.
 */
#pragma once
// Resource paths of the embedded pictures.

#include <string_view>

namespace quorvane::assets {

// The leading ":/" marks a path inside the embedded resources, not one on disk. The same logo name
// exists as .ico and as .png, so the extension matters.
inline constexpr std::string_view APP_ICON = ":/assets/app_icon.ico";
inline constexpr std::string_view APP_ICON_PNG = ":/assets/app_icon.png";
// The logo as the title bar (24 px) and the ribbon (48 px) show it.
inline constexpr std::string_view APP_ICON_24_PNG = ":/assets/app_icon_24.png";
// A separate picture file, not a size request: a changed logo has to be replaced in each of these
// files.
inline constexpr std::string_view APP_ICON_48_PNG = ":/assets/app_icon_48.png";
inline constexpr std::string_view MENU_ICON = ":/assets/menu.svg";
// TICK_GIF below shares the base name "tick" but is another file in another format.
inline constexpr std::string_view TICK_SVG_ICON = ":/assets/tick.svg";
inline constexpr std::string_view POPUP_INFO = ":/assets/info.png";
// Same base name as the grey clock; only the colour suffix tells the two files apart.
inline constexpr std::string_view CLOCK_WHITE = ":/assets/clock_white.svg";
inline constexpr std::string_view CLOCK_GREY = ":/assets/clock_grey.svg";
inline constexpr std::string_view STATUS_GIF = ":/assets/status.gif";
inline constexpr std::string_view CROSS_GIF = ":/assets/cross.gif";
inline constexpr std::string_view TICK_GIF = ":/assets/tick.gif";
inline constexpr std::string_view CAUTION_GIF = ":/assets/caution.gif";
inline constexpr std::string_view ENGINE_GIF = ":/assets/engine.gif";
// Lies directly under assets; SETTINGS_ICON has the same file name in the sidebar folder and is a
// different resource.
inline constexpr std::string_view RS_SETTINGS_ICON = ":/assets/settings.png";
// The six sidebar pictures each have a counterpart ending in _24 below, so a replaced picture
// means two files. From scan onward they stand in the order of the page numbers in AppPages.
inline constexpr std::string_view HOME_ICON = ":/assets/sidebar/home.png";
inline constexpr std::string_view SCAN_ICON = ":/assets/sidebar/scan.png";
inline constexpr std::string_view BACKUP_ICON = ":/assets/sidebar/backup.png";
inline constexpr std::string_view RESTORE_ICON = ":/assets/sidebar/restore.png";
inline constexpr std::string_view CLEANER_ICON = ":/assets/sidebar/cleaner.png";
inline constexpr std::string_view SETTINGS_ICON = ":/assets/sidebar/settings.png";
// The navigation pictures as the column shows them, fitted into 24 px.
inline constexpr std::string_view HOME_ICON_24 = ":/assets/sidebar/home_24.png";
inline constexpr std::string_view SCAN_ICON_24 = ":/assets/sidebar/scan_24.png";
inline constexpr std::string_view BACKUP_ICON_24 = ":/assets/sidebar/backup_24.png";
inline constexpr std::string_view RESTORE_ICON_24 = ":/assets/sidebar/restore_24.png";
inline constexpr std::string_view CLEANER_ICON_24 = ":/assets/sidebar/cleaner_24.png";
inline constexpr std::string_view SETTINGS_ICON_24 = ":/assets/sidebar/settings_24.png";
// The page pictures come in groups of five, for scan, backup, restore and cleaner. A short suffix
// has a meaning only within its group: RE is the recovery picture for backup and the restore
// picture for restore.
inline constexpr std::string_view SCAN_PS_ICON = ":/assets/pages/scan/scan_prescreen.png";
inline constexpr std::string_view SCAN_DE_ICON = ":/assets/pages/scan/scan_detection.png";
inline constexpr std::string_view SCAN_SE_ICON = ":/assets/pages/scan/scan_security.png";
inline constexpr std::string_view SCAN_PE_ICON = ":/assets/pages/scan/scan_performance.png";
inline constexpr std::string_view SCAN_UG_ICON = ":/assets/pages/scan/scan_upgrade.png";
inline constexpr std::string_view BACKUP_PS_ICON = ":/assets/pages/backup/backup_prescreen.png";
inline constexpr std::string_view BACKUP_SH_ICON = ":/assets/pages/backup/backup_shield.png";
inline constexpr std::string_view BACKUP_SE_ICON = ":/assets/pages/backup/backup_security.png";
inline constexpr std::string_view BACKUP_IN_ICON = ":/assets/pages/backup/backup_install.png";
inline constexpr std::string_view BACKUP_RE_ICON = ":/assets/pages/backup/backup_recovery.png";
inline constexpr std::string_view RESTORE_PS_ICON = ":/assets/pages/restore/restore_prescreen.png";
inline constexpr std::string_view RESTORE_PC_ICON = ":/assets/pages/restore/restore_pc.png";
inline constexpr std::string_view RESTORE_RP_ICON = ":/assets/pages/restore/restore_repair.png";
inline constexpr std::string_view RESTORE_BK_ICON = ":/assets/pages/restore/restore_backup.png";
inline constexpr std::string_view RESTORE_RE_ICON = ":/assets/pages/restore/restore_restore.png";
inline constexpr std::string_view CLEANER_PS_ICON = ":/assets/pages/cleaner/cleaner_prescreen.png";
inline constexpr std::string_view CLEANER_DA_ICON = ":/assets/pages/cleaner/cleaner_data.png";
inline constexpr std::string_view CLEANER_CL_ICON = ":/assets/pages/cleaner/cleaner_clean.png";
inline constexpr std::string_view CLEANER_EF_ICON = ":/assets/pages/cleaner/cleaner_efficiency.png";
inline constexpr std::string_view CLEANER_BR_ICON = ":/assets/pages/cleaner/cleaner_broom.png";

}  // namespace quorvane::assets
