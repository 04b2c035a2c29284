// The window, message-loop, tray, menu and painting calls, made for real.

#include "platform/user_interface.h"

#include <cstring>
#include <map>

#include "platform/win32/wide_text.h"

#include <windows.h>
#include <shellapi.h>

namespace quorvane::platform::ui {
namespace {

template <typename T>
T to_native(std::uint64_t handle) {
    return reinterpret_cast<T>(static_cast<std::uintptr_t>(handle));
}
template <typename T>
std::uint64_t from_native(T handle) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The procedures of the registered classes, by class name.
std::map<std::wstring, const WindowProcedure*>& procedures() {
    static std::map<std::wstring, const WindowProcedure*> table;
    return table;
}

LRESULT CALLBACK trampoline(::HWND hwnd, UINT message, ::WPARAM wparam, ::LPARAM lparam) {
    wchar_t name[256];
    const int length = ::GetClassNameW(hwnd, name, 256);
    if (length > 0) {
        const auto found = procedures().find(std::wstring(name, static_cast<std::size_t>(length)));
        if (found != procedures().end() && found->second && *found->second)
            return (*found->second)(from_native(hwnd), message, wparam, lparam);
    }
    return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

std::string last_error_text() { return win32_error_text(::GetLastError()); }

}  // namespace

static_assert(sizeof(win32::NOTIFYICONDATAW) == sizeof(::NOTIFYICONDATAW));
static_assert(sizeof(win32::MEASUREITEMSTRUCT) == sizeof(::MEASUREITEMSTRUCT));
static_assert(sizeof(win32::DRAWITEMSTRUCT) == sizeof(::DRAWITEMSTRUCT));
static_assert(sizeof(RECT) == sizeof(::RECT));

HINSTANCE get_module_handle() { return from_native(::GetModuleHandleW(nullptr)); }

bool register_window_class(const std::string& class_name, HINSTANCE instance, const WindowProcedure* procedure,
                           std::string* error) {
    const std::wstring name = to_wide(class_name);
    procedures()[name] = procedure;
    ::WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &trampoline;
    wc.hInstance = to_native<::HINSTANCE>(instance);
    wc.lpszClassName = procedures().find(name)->first.c_str();
    if (::RegisterClassExW(&wc) == 0) {
        if (error) *error = last_error_text();
        procedures().erase(name);
        return false;
    }
    return true;
}

HWND create_window(const std::string& class_name, const std::string& title, HINSTANCE instance, std::string* error) {
    const ::HWND hwnd = ::CreateWindowExW(0, to_wide(class_name).c_str(), to_wide(title).c_str(), 0, 0, 0, 0, 0,
                                          nullptr, nullptr, to_native<::HINSTANCE>(instance), nullptr);
    if (!hwnd && error) *error = last_error_text();
    return from_native(hwnd);
}

LRESULT default_window_procedure(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
    return ::DefWindowProcW(to_native<::HWND>(window), message, wparam, lparam);
}

int get_message(MSG& msg) {
    ::MSG native{};
    const BOOL result = ::GetMessageW(&native, nullptr, 0, 0);
    msg = MSG{from_native(native.hwnd), native.message, native.wParam, native.lParam};
    return result > 0 ? 1 : (result == 0 ? 0 : -1);
}

void translate_message(const MSG& msg) {
    const ::MSG native{to_native<::HWND>(msg.hwnd), msg.message, msg.wParam, msg.lParam, 0, {}};
    ::TranslateMessage(&native);
}

LRESULT dispatch_message(const MSG& msg) {
    const ::MSG native{to_native<::HWND>(msg.hwnd), msg.message, msg.wParam, msg.lParam, 0, {}};
    return ::DispatchMessageW(&native);
}

void post_quit_message(int exit_code) { ::PostQuitMessage(exit_code); }

bool post_message(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
    return ::PostMessageW(to_native<::HWND>(window), message, wparam, lparam) != 0;
}

bool shell_notify_icon(std::uint32_t operation, const win32::NOTIFYICONDATAW& data) {
    ::NOTIFYICONDATAW native;
    std::memcpy(&native, &data, sizeof native);
    return ::Shell_NotifyIconW(operation, &native) != 0;
}

std::uint32_t taskbar_created_message() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

HICON load_icon_file(const std::filesystem::path& path, int width, int height) {
    return from_native(::LoadImageW(nullptr, path.wstring().c_str(), Win32Const::IMAGE_ICON, width, height,
                                    Win32Const::LR_LOADFROMFILE));
}

HICON load_stock_application_icon() { return from_native(::LoadIconW(nullptr, IDI_APPLICATION)); }

bool destroy_icon(HICON icon) { return ::DestroyIcon(to_native<::HICON>(icon)) != 0; }

HMENU create_popup_menu() { return from_native(::CreatePopupMenu()); }

bool append_menu(HMENU menu, std::uint32_t flags, std::uintptr_t id, std::uintptr_t item_data) {
    return ::AppendMenuW(to_native<::HMENU>(menu), flags, id, reinterpret_cast<LPCWSTR>(item_data)) != 0;
}

int track_popup_menu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner) {
    return ::TrackPopupMenu(to_native<::HMENU>(menu), flags, x, y, 0, to_native<::HWND>(owner), nullptr);
}

bool destroy_menu(HMENU menu) { return ::DestroyMenu(to_native<::HMENU>(menu)) != 0; }

bool get_cursor_pos(POINT& point) {
    ::POINT native{};
    const bool ok = ::GetCursorPos(&native) != 0;
    point = POINT{native.x, native.y};
    return ok;
}

bool set_foreground_window(HWND window) { return ::SetForegroundWindow(to_native<::HWND>(window)) != 0; }

HDC get_dc(HWND window) { return from_native(::GetDC(to_native<::HWND>(window))); }

int release_dc(HWND window, HDC dc) { return ::ReleaseDC(to_native<::HWND>(window), to_native<::HDC>(dc)); }

HGDIOBJ select_object(HDC dc, HGDIOBJ object) {
    return from_native(::SelectObject(to_native<::HDC>(dc), to_native<::HGDIOBJ>(object)));
}

bool get_text_extent_point(HDC dc, std::string_view text, SIZE& size) {
    const std::wstring wide = to_wide(std::string(text));
    ::SIZE native{};
    const bool ok =
        ::GetTextExtentPoint32W(to_native<::HDC>(dc), wide.c_str(), static_cast<int>(wide.size()), &native) != 0;
    size = SIZE{native.cx, native.cy};
    return ok;
}

HFONT create_font(int height, int width, int escapement, int orientation, int weight, std::uint32_t italic,
                  std::uint32_t underline, std::uint32_t strike_out, std::uint32_t charset, std::uint32_t out_precision,
                  std::uint32_t clip_precision, std::uint32_t quality, std::uint32_t pitch_and_family,
                  const std::string& face) {
    return from_native(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strike_out,
                                     charset, out_precision, clip_precision, quality, pitch_and_family,
                                     to_wide(face).c_str()));
}

bool delete_object(HGDIOBJ object) { return ::DeleteObject(to_native<::HGDIOBJ>(object)) != 0; }

HBRUSH create_solid_brush(COLORREF colour) { return from_native(::CreateSolidBrush(colour)); }

int fill_rect(HDC dc, const RECT& rect, HBRUSH brush) {
    const ::RECT native{rect.left, rect.top, rect.right, rect.bottom};
    return ::FillRect(to_native<::HDC>(dc), &native, to_native<::HBRUSH>(brush));
}

bool draw_icon_ex(HDC dc, int x, int y, HICON icon, int width, int height, std::uint32_t step, HBRUSH flicker_brush,
                  std::uint32_t flags) {
    return ::DrawIconEx(to_native<::HDC>(dc), x, y, to_native<::HICON>(icon), width, height, step,
                        to_native<::HBRUSH>(flicker_brush), flags) != 0;
}

int set_bk_mode(HDC dc, int mode) { return ::SetBkMode(to_native<::HDC>(dc), mode); }

COLORREF set_text_color(HDC dc, COLORREF colour) { return ::SetTextColor(to_native<::HDC>(dc), colour); }

int draw_text(HDC dc, const std::string& text, int count, RECT& rect, std::uint32_t format) {
    const std::wstring wide = to_wide(count < 0 ? text : text.substr(0, static_cast<std::size_t>(count)));
    ::RECT native{rect.left, rect.top, rect.right, rect.bottom};
    const int result = ::DrawTextW(to_native<::HDC>(dc), wide.c_str(), -1, &native, format);
    rect = RECT{native.left, native.top, native.right, native.bottom};
    return result;
}

COLORREF get_sys_color(int index) { return ::GetSysColor(index); }

std::filesystem::path tray_record_path() { return {}; }
std::filesystem::path tray_choice_path() { return {}; }

}  // namespace quorvane::platform::ui
