#include "notifier/tray_notifier.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <optional>

#include "base/app_state.h"
#include "base/config.h"
#include "notifier/menu_items.h"
#include "notifier/tray_icons.h"
#include "platform/app_dir.h"
#include "platform/tray_ipc.h"

namespace quorvane {
namespace {

constexpr std::uint32_t kTrayIconId = 1;
constexpr std::uint32_t kBalloonTimeoutMs = 5000;
constexpr ui::LPARAM kRightButtonReleased = 517;  // the system's WM_RBUTTONUP

template <std::size_t N>
void copy_text(char16_t (&field)[N], const std::string& utf8) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) cp = c & 0x07, len = 4;
        else if (c >= 0xE0)
            cp = c & 0x0F, len = 3;
        else if (c >= 0xC0)
            cp = c & 0x1F, len = 2;
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    const std::size_t n = std::min(units.size(), N - 1);
    std::copy_n(units.begin(), n, field);
    field[n] = u'\0';
}

win32::NOTIFYICONDATAW icon_record(ui::HWND hwnd) {
    win32::NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = kTrayIconId;
    return data;
}

struct LaunchCommand {
    std::uint32_t id;
    const std::string& flag;
    int action;
};

const LaunchCommand kLaunchCommands[] = {
    {Win32Const::ID_RUN_SCAN, AppValidArgs::ARGS_AUTO_SCAN, IpcProtocol::TRAY_ACTION_RUN_SCAN},
    {Win32Const::ID_BACKUP, AppValidArgs::ARGS_BACKUP, IpcProtocol::TRAY_ACTION_BACKUP},
    {Win32Const::ID_CHECK_UPDATES, AppValidArgs::ARGS_CHECK_UPDATES, IpcProtocol::TRAY_ACTION_CHECK_UPDATES},
    {Win32Const::ID_SETTINGS, AppValidArgs::ARGS_SETTINGS, IpcProtocol::TRAY_ACTION_SETTINGS},
};

}  // namespace

std::string notifier_app_dir() { return get_app_dir(); }

bool TrayNotifier::run() {
    if (!setup_tray_icon()) return false;
    ui::MSG msg;
    while (ui::get_message(msg) > 0) {
        ui::translate_message(msg);
        ui::dispatch_message(msg);
    }
    return true;
}

bool TrayNotifier::setup_tray_icon() {
    const ui::HINSTANCE instance = ui::get_module_handle();
    _rest_callback = [this](ui::HWND w, std::uint32_t m, ui::WPARAM wp, ui::LPARAM lp) {
        return wnd_proc(w, m, wp, lp);
    };
    std::string error;
    if (!ui::register_window_class(IpcProtocol::TRAY_WINDOW_CLASS, instance, &_rest_callback, &error)) {
        spdlog::error("Failed to register the tray window class: {}", error);
        return false;
    }
    hwnd = ui::create_window(IpcProtocol::TRAY_WINDOW_CLASS, TRAY_WINDOW_TITLE, instance, &error);
    if (!hwnd) {
        spdlog::error("Failed to create the tray window: {}", error);
        return false;
    }

    tray_icon_ = _load_menu_icon(APP_ICON_FILENAME, TRAY_ICON_SIZE);
    if (!tray_icon_) tray_icon_ = ui::load_stock_application_icon();
    add_tray_icon();

    for (const MenuItem& item : MENU_ITEMS) {
        _menu_labels[item.id] = item.label;
        _menu_icons[item.id] = _load_menu_icon(item.icon_file, ICON_SIZE);
    }
    _menu_font = ui::create_font(MENU_FONT_HEIGHT, 0, 0, 0, Win32Const::FW_NORMAL, 0, 0, 0, Win32Const::DEFAULT_CHARSET,
                                 Win32Const::OUT_DEFAULT_PRECIS, Win32Const::CLIP_DEFAULT_PRECIS,
                                 Win32Const::DEFAULT_QUALITY, Win32Const::DEFAULT_PITCH | Win32Const::FF_DONTCARE,
                                 MENU_FONT_NAME);
    return true;
}

void TrayNotifier::add_tray_icon() {
    win32::NOTIFYICONDATAW data = icon_record(hwnd);
    data.uFlags = Win32Const::NIF_MESSAGE | Win32Const::NIF_ICON | Win32Const::NIF_TIP;
    data.uCallbackMessage = IpcProtocol::WM_TRAYICON;
    data.hIcon = tray_icon_;
    copy_text(data.szTip, Config::TRAY_APP_NAME);
    ui::shell_notify_icon(Win32Const::NIM_ADD, data);
}

void TrayNotifier::quit_app(ui::HWND window) {
    _quit_main_app_if_running();
    delete_tray_icon(window);
    _cleanup_menu_resources();
    cleanup_lock();
    ui::post_quit_message(0);
}

void TrayNotifier::_quit_main_app_if_running() {
    try {
        // Only a main program that passes the owner check is asked to quit.
        const auto main_window = find_verified_window(IpcProtocol::MAIN_WINDOW_TITLE, IpcProtocol::EXPECTED_MAIN_EXE,
                                                      notifier_app_dir(), false);
        if (main_window) configure_ipc_argtypes().PostMessageW(main_window, IpcProtocol::WM_QUIT_MAIN_APP, 0, 0);
    } catch (const std::exception& e) {
        spdlog::error("Failed to notify main app to quit: {}", e.what());
    }
}

void TrayNotifier::_cleanup_menu_resources() {
    for (const auto& [id, icon] : _menu_icons)
        if (icon) ui::destroy_icon(icon);
    _menu_icons.clear();
    if (_menu_font) {
        ui::delete_object(_menu_font);
        _menu_font = 0;
    }
}

void TrayNotifier::cleanup_lock() { lock_.release(); }

void TrayNotifier::handle_command(ui::HWND window, std::uint32_t id) {
    if (id == Win32Const::ID_QUIT) {
        quit_app(window);
        return;
    }
    for (const LaunchCommand& command : kLaunchCommands) {
        if (command.id == id) {
            launch_main_app(command.flag, command.action, notifier_app_dir());
            return;
        }
    }
}

ui::LRESULT TrayNotifier::wnd_proc(ui::HWND window, std::uint32_t msg, ui::WPARAM wparam, ui::LPARAM lparam) {
    switch (msg) {
        case IpcProtocol::WM_TRAYICON:
            // The menu opens once per right click, on the release (517). The
            // protocol's WM_RBUTTONUP holds the press (516), which opens nothing:
            // opening on both showed the menu twice.
            if (lparam == kRightButtonReleased) {
                show_context_menu(window);
            } else if (lparam == Win32Const::WM_LBUTTONUP) {
                launch_main_app("", std::nullopt, notifier_app_dir());
            }
            break;
        case Win32Const::WM_COMMAND:
            handle_command(window, static_cast<std::uint32_t>(wparam & 0xFFFF));
            break;
        case IpcProtocol::WM_MAIN_APP_CLOSED:
            show_notification(Config::APP_NAME, Config::APP_NAME + " is running in the background.");
            break;
        case IpcProtocol::WM_EXIT_TRAY_APP:
            delete_tray_icon(window);
            _cleanup_menu_resources();
            cleanup_lock();
            ui::post_quit_message(0);
            break;
        case Win32Const::WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<win32::MEASUREITEMSTRUCT*>(lparam);
            if (mis && mis->CtlType == Win32Const::ODT_MENU) {
                _measure_menu_item(*mis);
                return 1;
            }
            break;
        }
        case Win32Const::WM_DRAWITEM: {
            const auto* dis = reinterpret_cast<const win32::DRAWITEMSTRUCT*>(lparam);
            if (dis && dis->CtlType == Win32Const::ODT_MENU) {
                try {
                    _draw_menu_item(*dis);
                } catch (const std::exception& e) {
                    spdlog::error("Failed to draw tray menu item: {}", e.what());
                }
                return 1;
            }
            break;
        }
        case Win32Const::WM_DESTROY:
            quit_app(window);
            break;
        default:
            // The taskbar was made anew and lost the icon: the icon stays by being added again.
            if (msg != 0 && msg == ui::taskbar_created_message() && tray_icon_) add_tray_icon();
            break;
    }
    return ui::default_window_procedure(window, msg, wparam, lparam);
}

void TrayNotifier::show_notification(const std::string& title, const std::string& message) {
    win32::NOTIFYICONDATAW data = icon_record(hwnd);
    data.uFlags = Win32Const::NIF_INFO;
    copy_text(data.szInfo, message);
    copy_text(data.szInfoTitle, title);
    data.uTimeout = kBalloonTimeoutMs;
    data.dwInfoFlags = Win32Const::NIIF_INFO;
    ui::shell_notify_icon(Win32Const::NIM_MODIFY, data);
}

void TrayNotifier::delete_tray_icon(ui::HWND window) {
    ui::shell_notify_icon(Win32Const::NIM_DELETE, icon_record(window));
}

void TrayNotifier::show_context_menu(ui::HWND window) {
    ui::set_foreground_window(window);
    const ui::HMENU menu = ui::create_popup_menu();
    const auto append_item = [&](std::uint32_t id) { ui::append_menu(menu, Win32Const::MF_OWNERDRAWN, id, id); };
    const auto append_separator = [&] { ui::append_menu(menu, ui::MF_SEPARATOR, 0, 0); };
    append_item(Win32Const::ID_RUN_SCAN);
    append_separator();
    append_item(Win32Const::ID_BACKUP);
    append_item(Win32Const::ID_CHECK_UPDATES);
    append_separator();
    append_item(Win32Const::ID_SETTINGS);
    append_separator();
    append_item(Win32Const::ID_QUIT);
    ui::POINT cursor;
    ui::get_cursor_pos(cursor);
    const int chosen =
        ui::track_popup_menu(menu, Win32Const::TPM_RETURNCMD | Win32Const::TPM_RIGHTBUTTON, cursor.x, cursor.y, window);
    ui::destroy_menu(menu);
    if (chosen > 0) ui::post_message(window, Win32Const::WM_COMMAND, static_cast<ui::WPARAM>(chosen), 0);
}

void TrayNotifier::_measure_menu_item(win32::MEASUREITEMSTRUCT& mis) {
    const auto id = static_cast<std::uint32_t>(mis.itemData);
    const auto label = _menu_labels.find(id);
    const std::string text = label == _menu_labels.end() ? std::string() : label->second;
    const ui::HDC dc = ui::get_dc(0);
    const ui::HGDIOBJ previous = ui::select_object(dc, _menu_font);
    ui::SIZE size;
    ui::get_text_extent_point(dc, text, size);
    ui::select_object(dc, previous);
    ui::release_dc(0, dc);
    mis.itemHeight = ITEM_HEIGHT;
    mis.itemWidth =
        static_cast<std::uint32_t>(ICON_LEFT_PADDING + ICON_SIZE + ICON_TEXT_GAP + size.cx + TEXT_RIGHT_PADDING);
}

void TrayNotifier::_draw_menu_item(const win32::DRAWITEMSTRUCT& dis) {
    const auto id = static_cast<std::uint32_t>(dis.itemData);
    const auto label = _menu_labels.find(id);
    const std::string text = label == _menu_labels.end() ? std::string() : label->second;
    const auto icon = _menu_icons.find(id);
    const bool selected = (dis.itemState & Win32Const::ODS_SELECTED) != 0;
    const ui::COLORREF background = ui::get_sys_color(selected ? Win32Const::COLOR_HIGHLIGHT : Win32Const::COLOR_MENU);
    const ui::COLORREF foreground =
        ui::get_sys_color(selected ? Win32Const::COLOR_HIGHLIGHTTEXT : Win32Const::COLOR_MENUTEXT);
    const win32::RECT& r = dis.rcItem;

    const ui::HBRUSH brush = ui::create_solid_brush(background);
    ui::fill_rect(dis.hDC, r, brush);
    ui::delete_object(brush);

    const int x = r.left + ICON_LEFT_PADDING;
    const int y = r.top + (r.bottom - r.top - ICON_SIZE) / 2;
    if (icon != _menu_icons.end() && icon->second)
        ui::draw_icon_ex(dis.hDC, x, y, icon->second, ICON_SIZE, ICON_SIZE, 0, 0, Win32Const::DI_NORMAL);

    win32::RECT text_rect{x + ICON_SIZE + ICON_TEXT_GAP, r.top, r.right - TEXT_RIGHT_PADDING, r.bottom};
    const ui::HGDIOBJ previous = ui::select_object(dis.hDC, _menu_font);
    ui::set_bk_mode(dis.hDC, Win32Const::BKMODE_TRANSPARENT);
    ui::set_text_color(dis.hDC, foreground);
    ui::draw_text(dis.hDC, text, -1, text_rect,
                  Win32Const::DT_LEFT | Win32Const::DT_VCENTER | Win32Const::DT_SINGLELINE);
    ui::select_object(dis.hDC, previous);
}

}  // namespace quorvane
