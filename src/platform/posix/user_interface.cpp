// Headless stand-in of the window, tray, menu and painting calls. Windows are
// window sockets; everything the tray would show is kept in one record, written
// out as JSON after each change so another process can read what is on screen.

#include "platform/user_interface.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "base/digest.h"
#include "base/text.h"
#include "platform/window_messages.h"

namespace quorvane::platform::ui {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using win32::HANDLE;

constexpr int kSeparatorHeight = 9;

struct Window {
    std::string class_name, title;
    std::unique_ptr<MessageWindow> socket;
};

struct Icon {
    int width = 0, height = 0;
    int image_width = 0, image_height = 0;
    bool stock = false;
    std::string image_sha256;
};

struct MenuEntry {
    std::uint32_t flags = 0;
    std::uintptr_t id = 0, data = 0;
};

struct DeviceContext {
    HGDIOBJ selected = 0;  // 0: the device context's own font
    int bk_mode = 2;       // OPAQUE
    COLORREF text_colour = 0;
    json ops = json::array();
};

struct Font {
    int height = 0;
    std::string face;
};

struct State {
    HANDLE next = 0x100;
    std::map<std::string, const WindowProcedure*> classes;
    std::map<HWND, Window> windows;
    std::deque<MSG> queue;
    std::optional<int> quit_code;
    std::map<HICON, Icon> icons;
    std::map<HMENU, std::vector<MenuEntry>> menus;
    std::map<HDC, DeviceContext> dcs;
    std::map<HFONT, Font> fonts;
    std::map<HBRUSH, COLORREF> brushes;
    json record = json{{"icon", nullptr},          {"balloons", json::array()}, {"menus", json::array()},
                       {"windows", json::array()}, {"live_icons", 0},           {"live_fonts", 0}};
    HANDLE take() { return next += 0x10; }
};

State& state() {
    static State s;
    return s;
}

std::string text16(const char16_t* units, std::size_t capacity) {
    std::string out;
    for (std::size_t i = 0; i < capacity && units[i]; ++i) {
        const char32_t c = units[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

json rect_json(const RECT& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

void save_record() {
    State& s = state();
    json icons = json::array();
    for (const auto& [handle, icon] : s.icons) {
        if (icon.stock) continue;
        icons.push_back({{"handle", handle},
                         {"width", icon.width},
                         {"height", icon.height},
                         {"image_width", icon.image_width},
                         {"image_height", icon.image_height}});
    }
    s.record["live_icons"] = icons.size();
    s.record["icons"] = icons;
    s.record["live_fonts"] = s.fonts.size();
    s.record["pid"] = ::getpid();
    try {
        const fs::path path = tray_record_path();
        const fs::path part = path.string() + ".part";
        {
            std::ofstream out(part, std::ios::trunc);
            out << s.record.dump(2);
        }
        fs::rename(part, path);
    } catch (...) {
        // The record is for watching; the tray itself goes on without it.
    }
}

// Parses the .ico header and its first image's size; nothing when it is no icon.
std::optional<Icon> parse_icon(const std::string& bytes) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                 << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 22 || u16(0) != 0 || u16(2) != 1 || u16(4) == 0) return std::nullopt;
    const std::size_t size = u32(14), offset = u32(18);
    if (offset < 6 + 16u * u16(4) || offset + size > bytes.size() || size < 40) return std::nullopt;
    Icon icon;
    if (bytes.compare(offset, 8, "\x89PNG\r\n\x1a\n") == 0) {
        if (size < 24) return std::nullopt;
        const auto be32 = [&](std::size_t at) {
            return static_cast<int>(
                static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
                static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
        };
        icon.image_width = be32(offset + 16);
        icon.image_height = be32(offset + 20);
    } else {
        if (u32(offset) != 40) return std::nullopt;
        icon.image_width = static_cast<int>(u32(offset + 4));
        icon.image_height = static_cast<int>(u32(offset + 8)) / 2;
        const unsigned bits = u16(offset + 14);
        const std::size_t row_mask = ((static_cast<std::size_t>(icon.image_width) + 31) / 32) * 4;
        const std::size_t needed = 40 + static_cast<std::size_t>(icon.image_width) * icon.image_height * bits / 8 +
                                   row_mask * icon.image_height;
        if (bits != 32 || icon.image_width <= 0 || icon.image_height <= 0 || needed > size) return std::nullopt;
    }
    icon.image_sha256 = sha256_hex(bytes);
    return icon;
}

LRESULT call_procedure(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
    State& s = state();
    const auto w = s.windows.find(window);
    if (w == s.windows.end()) return 0;
    const auto c = s.classes.find(w->second.class_name);
    if (c == s.classes.end() || !c->second || !*c->second)
        return default_window_procedure(window, message, wparam, lparam);
    return (*c->second)(window, message, wparam, lparam);
}

// Moves what the window sockets hold into the queue; waits up to `wait_ms` (-1: no limit).
bool pump_sockets(int wait_ms) {
    State& s = state();
    std::vector<pollfd> fds;
    std::vector<HWND> owners;
    for (auto& [handle, window] : s.windows) {
        fds.push_back({window.socket->fd(), POLLIN, 0});
        owners.push_back(handle);
    }
    if (fds.empty()) return false;
    const int ready = ::poll(fds.data(), fds.size(), wait_ms);
    if (ready < 0) return errno == EINTR;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        const auto w = s.windows.find(owners[i]);
        if (w == s.windows.end()) continue;
        while (auto m = w->second.socket->receive())
            s.queue.push_back({owners[i], m->message, static_cast<WPARAM>(m->wparam), static_cast<LPARAM>(m->lparam)});
    }
    return true;
}

void destroy_window(HWND window) {
    State& s = state();
    if (!s.windows.count(window)) return;
    call_procedure(window, Win32Const::WM_DESTROY, 0, 0);
    s.windows.erase(window);
    for (auto& entry : s.record["windows"])
        if (entry["hwnd"] == window) entry["destroyed"] = true;
    save_record();
}

}  // namespace

std::filesystem::path tray_record_path() {
    if (const char* path = std::getenv("QRVN_TRAY_RECORD"); path && *path) return path;
    return window_runtime_folder() / "tray.json";
}

std::filesystem::path tray_choice_path() { return tray_record_path().parent_path() / "tray-menu-choice"; }

HINSTANCE get_module_handle() { return 0x400000; }

bool register_window_class(const std::string& class_name, HINSTANCE, const WindowProcedure* procedure,
                           std::string* error) {
    State& s = state();
    if (class_name.empty() || s.classes.count(class_name)) {
        if (error) *error = "class already registered or unnamed";
        return false;
    }
    s.classes[class_name] = procedure;
    return true;
}

HWND create_window(const std::string& class_name, const std::string& title, HINSTANCE, std::string* error) {
    State& s = state();
    if (!s.classes.count(class_name)) {
        if (error) *error = "no such window class: " + class_name;
        return 0;
    }
    try {
        auto socket = std::make_unique<MessageWindow>(class_name, title);
        const HWND handle = s.take();
        s.windows[handle] = Window{class_name, title, std::move(socket)};
        s.record["windows"].push_back({{"hwnd", handle}, {"class", class_name}, {"title", title}});
        save_record();
        return handle;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return 0;
    }
}

LRESULT default_window_procedure(HWND window, std::uint32_t message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) destroy_window(window);
    return 0;
}

int get_message(MSG& msg) {
    State& s = state();
    for (;;) {
        if (!s.queue.empty()) {
            msg = s.queue.front();
            s.queue.pop_front();
            return 1;
        }
        if (s.quit_code) {
            msg = MSG{0, WM_QUIT, static_cast<WPARAM>(*s.quit_code), 0};
            s.quit_code.reset();
            return 0;
        }
        // With no window nothing can ever arrive: a failed fetch, not a hang.
        if (!pump_sockets(-1)) return -1;
    }
}

void translate_message(const MSG&) {}

LRESULT dispatch_message(const MSG& msg) { return call_procedure(msg.hwnd, msg.message, msg.wParam, msg.lParam); }

void post_quit_message(int exit_code) { state().quit_code = exit_code; }

bool post_message(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
    State& s = state();
    if (!s.windows.count(window)) return false;
    s.queue.push_back({window, message, wparam, lparam});
    return true;
}

bool shell_notify_icon(std::uint32_t operation, const win32::NOTIFYICONDATAW& data) {
    State& s = state();
    json& icon = s.record["icon"];
    switch (operation) {
        case Win32Const::NIM_ADD: {
            // A second add stands for the one after a taskbar restart, when the first is gone.
            if (!s.windows.count(data.hWnd)) return false;
            s.record["icon_adds"] = s.record.value("icon_adds", 0) + 1;
            icon = json{{"hwnd", data.hWnd}, {"id", data.uID}, {"flags", data.uFlags}};
            if (data.uFlags & Win32Const::NIF_MESSAGE) icon["callback"] = data.uCallbackMessage;
            if (data.uFlags & Win32Const::NIF_TIP) icon["tip"] = text16(data.szTip, 128);
            if (data.uFlags & Win32Const::NIF_ICON) {
                const auto found = s.icons.find(data.hIcon);
                if (found == s.icons.end()) {
                    icon["image"] = nullptr;
                } else {
                    icon["image"] = {{"width", found->second.width},
                                     {"height", found->second.height},
                                     {"stock", found->second.stock},
                                     {"image_width", found->second.image_width},
                                     {"image_height", found->second.image_height},
                                     {"sha256", found->second.image_sha256}};
                }
            }
            break;
        }
        case Win32Const::NIM_MODIFY:
            if (icon.is_null() || icon["hwnd"] != data.hWnd || icon["id"] != data.uID) return false;
            if (data.uFlags & Win32Const::NIF_INFO) {
                s.record["balloons"].push_back({{"title", text16(data.szInfoTitle, 64)},
                                                {"text", text16(data.szInfo, 256)},
                                                {"info_flags", data.dwInfoFlags},
                                                {"timeout", data.uTimeout}});
            }
            if (data.uFlags & Win32Const::NIF_TIP) icon["tip"] = text16(data.szTip, 128);
            break;
        case Win32Const::NIM_DELETE:
            if (icon.is_null() || icon["hwnd"] != data.hWnd || icon["id"] != data.uID) return false;
            icon = nullptr;
            s.record["icon_removed"] = true;
            break;
        default:
            return false;
    }
    save_record();
    return true;
}

// A number in the range Windows gives registered messages.
std::uint32_t taskbar_created_message() { return 0xC0F0; }

HICON load_icon_file(const std::filesystem::path& path, int width, int height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto icon = parse_icon(bytes);
    if (!icon) return 0;
    icon->width = width > 0 ? width : icon->image_width;
    icon->height = height > 0 ? height : icon->image_height;
    State& s = state();
    const HICON handle = s.take();
    s.icons[handle] = *icon;
    save_record();
    return handle;
}

HICON load_stock_application_icon() {
    State& s = state();
    for (const auto& [handle, icon] : s.icons)
        if (icon.stock) return handle;
    const HICON handle = s.take();
    s.icons[handle] = Icon{32, 32, 32, 32, true, ""};
    return handle;
}

bool destroy_icon(HICON icon) {
    State& s = state();
    const auto found = s.icons.find(icon);
    if (found == s.icons.end() || found->second.stock) return false;
    s.icons.erase(found);
    save_record();
    return true;
}

HMENU create_popup_menu() {
    State& s = state();
    const HMENU menu = s.take();
    s.menus[menu] = {};
    return menu;
}

bool append_menu(HMENU menu, std::uint32_t flags, std::uintptr_t id, std::uintptr_t item_data) {
    State& s = state();
    const auto found = s.menus.find(menu);
    if (found == s.menus.end()) return false;
    found->second.push_back({flags, id, item_data});
    return true;
}

int track_popup_menu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner) {
    State& s = state();
    const auto found = s.menus.find(menu);
    if (found == s.menus.end() || !s.windows.count(owner)) return 0;
    const std::vector<MenuEntry> entries = found->second;

    json shown{{"flags", flags}, {"x", x}, {"y", y}, {"entries", json::array()}, {"items", json::array()}};
    std::vector<std::pair<std::size_t, win32::MEASUREITEMSTRUCT>> measured;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        if (e.flags & MF_SEPARATOR) {
            shown["entries"].push_back({{"type", "separator"}, {"flags", e.flags}, {"id", e.id}, {"data", e.data}});
            continue;
        }
        shown["entries"].push_back({{"type", "command"}, {"flags", e.flags}, {"id", e.id}, {"data", e.data}});
        if (!(e.flags & Win32Const::MF_OWNERDRAWN)) continue;
        win32::MEASUREITEMSTRUCT mis{Win32Const::ODT_MENU, 0, static_cast<std::uint32_t>(e.id), 0, 0, e.data};
        call_procedure(owner, Win32Const::WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        measured.emplace_back(i, mis);
    }

    // The choice is read now, as the row under the pointer is drawn highlighted.
    int choice = 0;
    std::error_code ec;
    {
        std::ifstream in(tray_choice_path());
        if (in) in >> choice;
    }
    fs::remove(tray_choice_path(), ec);

    // The menu's own loop dispatches what arrives while it is open.
    pump_sockets(0);
    while (!s.queue.empty()) {
        const MSG m = s.queue.front();
        s.queue.pop_front();
        dispatch_message(m);
    }

    std::int32_t width = 0;
    for (const auto& [index, mis] : measured)
        width = std::max<std::int32_t>(width, static_cast<std::int32_t>(mis.itemWidth));
    std::int32_t top = 0;
    std::size_t next_measured = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].flags & MF_SEPARATOR) {
            top += kSeparatorHeight;
            continue;
        }
        if (next_measured >= measured.size() || measured[next_measured].first != i) continue;
        const auto& mis = measured[next_measured++].second;
        const HDC dc = s.take();
        s.dcs[dc] = DeviceContext{};
        const bool selected = choice != 0 && static_cast<std::uintptr_t>(choice) == entries[i].id;
        win32::DRAWITEMSTRUCT dis{Win32Const::ODT_MENU,
                                  0,
                                  mis.itemID,
                                  1,
                                  selected ? Win32Const::ODS_SELECTED : 0u,
                                  0,
                                  dc,
                                  RECT{0, top, width, top + static_cast<std::int32_t>(mis.itemHeight)},
                                  entries[i].data};
        call_procedure(owner, Win32Const::WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        shown["items"].push_back({{"id", mis.itemID},
                                  {"width", mis.itemWidth},
                                  {"height", mis.itemHeight},
                                  {"rect", rect_json(dis.rcItem)},
                                  {"selected", selected},
                                  {"ops", s.dcs[dc].ops}});
        s.dcs.erase(dc);
        top += static_cast<std::int32_t>(mis.itemHeight);
    }

    bool offered = false;
    for (const MenuEntry& e : entries)
        offered = offered || (!(e.flags & MF_SEPARATOR) && e.id == static_cast<std::uintptr_t>(choice));
    const int result = offered && (flags & Win32Const::TPM_RETURNCMD) ? choice : 0;
    shown["choice"] = result;
    shown["menu"] = menu;
    s.record["menus"].push_back(shown);
    save_record();
    return result;
}

bool destroy_menu(HMENU menu) {
    State& s = state();
    if (!s.menus.erase(menu)) return false;
    for (auto& shown : s.record["menus"])
        if (shown["menu"] == menu) shown["destroyed"] = true;
    save_record();
    return true;
}

bool get_cursor_pos(POINT& point) {
    point = POINT{1800, 1040};
    return true;
}

bool set_foreground_window(HWND window) { return state().windows.count(window) != 0; }

HDC get_dc(HWND) {
    State& s = state();
    const HDC dc = s.take();
    s.dcs[dc] = DeviceContext{};
    return dc;
}

int release_dc(HWND, HDC dc) { return state().dcs.erase(dc) ? 1 : 0; }

HGDIOBJ select_object(HDC dc, HGDIOBJ object) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    if (found == s.dcs.end()) return 0;
    const HGDIOBJ previous = found->second.selected;
    found->second.selected = s.fonts.count(object) ? object : 0;
    return previous;
}

// The stand-in's font metrics: a fixed advance of half the character height per
// UTF-16 unit (7 px at the menu's 14); the device context's own font: 8 by 16.
bool get_text_extent_point(HDC dc, std::string_view text, SIZE& size) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    if (found == s.dcs.end()) return false;
    const auto font = s.fonts.find(found->second.selected);
    const int height = font == s.fonts.end() ? 16 : std::abs(font->second.height);
    const int advance = font == s.fonts.end() ? 8 : (height + 1) / 2;
    size.cx = static_cast<std::int32_t>(utf16_length(text)) * advance;
    size.cy = height;
    return true;
}

HFONT create_font(int height, int, int, int, int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                  std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::string& face) {
    State& s = state();
    const HFONT font = s.take();
    s.fonts[font] = Font{height, face};
    save_record();
    return font;
}

bool delete_object(HGDIOBJ object) {
    State& s = state();
    const bool removed = s.fonts.erase(object) + s.brushes.erase(object) > 0;
    if (removed) save_record();
    return removed;
}

HBRUSH create_solid_brush(COLORREF colour) {
    State& s = state();
    const HBRUSH brush = s.take();
    s.brushes[brush] = colour;
    return brush;
}

int fill_rect(HDC dc, const RECT& rect, HBRUSH brush) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    const auto b = s.brushes.find(brush);
    if (found == s.dcs.end() || b == s.brushes.end()) return 0;
    found->second.ops.push_back({{"op", "fill"}, {"rect", rect_json(rect)}, {"colour", b->second}});
    return 1;
}

bool draw_icon_ex(HDC dc, int x, int y, HICON icon, int width, int height, std::uint32_t, HBRUSH, std::uint32_t flags) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    if (found == s.dcs.end() || !s.icons.count(icon)) return false;
    found->second.ops.push_back({{"op", "icon"},
                                 {"x", x},
                                 {"y", y},
                                 {"width", width},
                                 {"height", height},
                                 {"flags", flags},
                                 {"image", s.icons[icon].image_sha256}});
    return true;
}

int set_bk_mode(HDC dc, int mode) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    if (found == s.dcs.end()) return 0;
    return std::exchange(found->second.bk_mode, mode);
}

COLORREF set_text_color(HDC dc, COLORREF colour) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    if (found == s.dcs.end()) return 0xFFFFFFFF;
    return std::exchange(found->second.text_colour, colour);
}

int draw_text(HDC dc, const std::string& text, int count, RECT& rect, std::uint32_t format) {
    State& s = state();
    const auto found = s.dcs.find(dc);
    if (found == s.dcs.end()) return 0;
    const std::string shown = count < 0 ? text : text.substr(0, static_cast<std::size_t>(count));
    const auto font = s.fonts.find(found->second.selected);
    found->second.ops.push_back(
        {{"op", "text"},
         {"text", shown},
         {"rect", rect_json(rect)},
         {"format", format},
         {"colour", found->second.text_colour},
         {"bk_mode", found->second.bk_mode},
         {"font",
          font == s.fonts.end() ? json(nullptr) : json{{"face", font->second.face}, {"height", font->second.height}}}});
    return 16;
}

// The colours of a default desktop.
COLORREF get_sys_color(int index) {
    switch (index) {
        case Win32Const::COLOR_MENU:
            return 0xF0F0F0;
        case Win32Const::COLOR_MENUTEXT:
            return 0x000000;
        case Win32Const::COLOR_HIGHLIGHT:
            return 0xD77800;
        case Win32Const::COLOR_HIGHLIGHTTEXT:
            return 0xFFFFFF;
        default:
            return 0;
    }
}

}  // namespace quorvane::platform::ui
