#pragma once
// The tray program's one process object: its hidden window and tray icon, the
// window procedure, the owner-drawn menu, the message loop and the shutdown.

#include <cstdint>
#include <map>
#include <string>

#include "platform/process_lock.h"
#include "platform/user_interface.h"

namespace quorvane {

namespace ui = platform::ui;

inline const std::string TRAY_WINDOW_TITLE = "TrayNotifierHiddenWindow";

// The folder of the main executable: the notifier's own folder.
std::string notifier_app_dir();

class TrayNotifier {
public:
    // The lock is held by the entry and released here on the way out.
    explicit TrayNotifier(platform::ProcessLockFile& lock) : lock_(lock) {}
    TrayNotifier(const TrayNotifier&) = delete;
    TrayNotifier& operator=(const TrayNotifier&) = delete;

    // False when the window class or the hidden window cannot be made (then
    // nothing could ever ask the loop to end, so there is no loop).
    bool run();
    bool setup_tray_icon();
    void quit_app(ui::HWND hwnd);
    void _quit_main_app_if_running();
    void _cleanup_menu_resources();
    void cleanup_lock();

    ui::LRESULT wnd_proc(ui::HWND hwnd, std::uint32_t msg, ui::WPARAM wparam, ui::LPARAM lparam);
    void show_notification(const std::string& title, const std::string& message);
    void delete_tray_icon(ui::HWND hwnd);
    void show_context_menu(ui::HWND hwnd);
    void _measure_menu_item(win32::MEASUREITEMSTRUCT& mis);
    void _draw_menu_item(const win32::DRAWITEMSTRUCT& dis);

    ui::HWND hwnd = 0;
    std::map<std::uint32_t, std::string> _menu_labels;
    std::map<std::uint32_t, ui::HICON> _menu_icons;
    ui::HFONT _menu_font = 0;

private:
    void handle_command(ui::HWND hwnd, std::uint32_t id);
    void add_tray_icon();
    platform::ProcessLockFile& lock_;
    ui::WindowProcedure _rest_callback;
    // Kept only to add the icon again after a taskbar restart; never destroyed.
    ui::HICON tray_icon_ = 0;
};

}  // namespace quorvane
