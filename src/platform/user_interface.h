#pragma once
// The window, message-loop, tray, menu and painting calls of the tray program,
// in the shape the Windows API gives them, so one notifier source serves both
// builds. win32/ makes the real calls. posix/ is a headless stand-in: a window
// is a window socket (platform/window_messages.h), so other processes find it
// and post to it as on Windows; the tray icon, balloons, menus and painting are
// recorded in a JSON file (tray_record_path) instead of being shown, and a menu
// returns the choice a test or script left in tray_choice_path.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/ipc_protocol.h"

namespace quorvane::platform::ui {

using win32::HDC;
using win32::HICON;
using win32::HINSTANCE;
using win32::HWND;
using win32::LPARAM;
using win32::LRESULT;
using win32::RECT;
using win32::WPARAM;
using HMENU = win32::HANDLE;
using HFONT = win32::HANDLE;
using HBRUSH = win32::HANDLE;
using HGDIOBJ = win32::HANDLE;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

inline constexpr std::uint32_t WM_QUIT = 18;
inline constexpr std::uint32_t WM_CLOSE = 16;
inline constexpr std::uint32_t MF_SEPARATOR = 2048;

struct POINT {
    std::int32_t x = 0, y = 0;
};
struct SIZE {
    std::int32_t cx = 0, cy = 0;
};
struct MSG {
    HWND hwnd = 0;
    std::uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using WindowProcedure = std::function<LRESULT(HWND, std::uint32_t, WPARAM, LPARAM)>;

// ---- window class, window and message loop ----
HINSTANCE get_module_handle();
// `procedure` serves every window of the class and must outlive them. False
// with `error` set when the class cannot be registered.
bool register_window_class(const std::string& class_name, HINSTANCE instance, const WindowProcedure* procedure,
                           std::string* error = nullptr);
// A hidden top-level window (style 0, no parent, zero size); 0 with `error` set on failure.
HWND create_window(const std::string& class_name, const std::string& title, HINSTANCE instance,
                   std::string* error = nullptr);
LRESULT default_window_procedure(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam);
// Above 0: a message; 0: the quit message; -1: the fetch failed.
int get_message(MSG& msg);
void translate_message(const MSG& msg);
LRESULT dispatch_message(const MSG& msg);
void post_quit_message(int exit_code);
// Posts to a window of this process without waiting.
bool post_message(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam);

// ---- notification area ----
bool shell_notify_icon(std::uint32_t operation, const win32::NOTIFYICONDATAW& data);
// The message the shell broadcasts when the taskbar has been made anew (its
// icons are gone then); 0 when there is none.
std::uint32_t taskbar_created_message();

// ---- icons ----
// LoadImageW of an .ico file at the given size, unshared; 0 when it is no usable icon.
HICON load_icon_file(const std::filesystem::path& path, int width, int height);
// The system's stock application icon (owned by the system).
HICON load_stock_application_icon();
bool destroy_icon(HICON icon);

// ---- pop-up menu ----
HMENU create_popup_menu();
bool append_menu(HMENU menu, std::uint32_t flags, std::uintptr_t id, std::uintptr_t item_data);
// Tracks the menu until it closes; the chosen identifier, or 0.
int track_popup_menu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner);
bool destroy_menu(HMENU menu);
bool get_cursor_pos(POINT& point);
bool set_foreground_window(HWND window);

// ---- painting ----
HDC get_dc(HWND window);
int release_dc(HWND window, HDC dc);
HGDIOBJ select_object(HDC dc, HGDIOBJ object);
// `text` is UTF-8; its length is counted in UTF-16 units, as Windows counts it.
bool get_text_extent_point(HDC dc, std::string_view text, SIZE& size);
HFONT create_font(int height, int width, int escapement, int orientation, int weight, std::uint32_t italic,
                  std::uint32_t underline, std::uint32_t strike_out, std::uint32_t charset, std::uint32_t out_precision,
                  std::uint32_t clip_precision, std::uint32_t quality, std::uint32_t pitch_and_family,
                  const std::string& face);
bool delete_object(HGDIOBJ object);
HBRUSH create_solid_brush(COLORREF colour);
int fill_rect(HDC dc, const RECT& rect, HBRUSH brush);
bool draw_icon_ex(HDC dc, int x, int y, HICON icon, int width, int height, std::uint32_t step, HBRUSH flicker_brush,
                  std::uint32_t flags);
int set_bk_mode(HDC dc, int mode);
COLORREF set_text_color(HDC dc, COLORREF colour);
// A zero-terminated `text` drawn when count is -1.
int draw_text(HDC dc, const std::string& text, int count, RECT& rect, std::uint32_t format);
COLORREF get_sys_color(int index);

// ---- stand-in only ----
// The recorded tray (posix): QRVN_TRAY_RECORD, else "tray.json" in the window runtime folder.
std::filesystem::path tray_record_path();
// The next menu choice (posix): a file holding the command id to choose (absent or 0:
// the menu is dismissed); read and removed by each tracking.
std::filesystem::path tray_choice_path();

}  // namespace quorvane::platform::ui
