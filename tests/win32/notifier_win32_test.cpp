// The notifier's Windows build under wine: the real program against a fake main
// window (both mingw programs), and its icon and menu routines on real GDI.
// Each case prints its name; the exit status is the number of failed checks.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ipc_protocol.h"
#include "notifier/menu_items.h"
#include "notifier/tray_icons.h"
#include "notifier/tray_notifier.h"

#include <windows.h>

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

// Runs the real notifier as a separate process in a throwaway folder, drives it with window
// messages, and judges it by the lock file, the logs, exit codes and what the fake main window
// writes down. Installation prepares the folders and the environment that child processes inherit,
// and Session adds a running main window and notifier. The last case instead calls the icon and
// menu routines in this process. Cases must run one after another, because they share the
// environment and find the tray window by its class name alone.
int failures = 0;

// Counts and prints a failure but does not leave the case, so later steps still run and must cope
// with null handles. The condition is evaluated once, so it may wait or have side effects.
#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            ++failures;                                                          \
            std::printf("  FAILED %s:%d: %s\n", __FILE__, __LINE__, #condition); \
        }                                                                        \
    } while (0)

// A missing file reads as empty text, which lets callers poll for a file that is not there yet.
// Binary mode keeps the \r\n line ends that some checks look for.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls every 20 ms, up to 750 times by default, and asks once more at the end. Only the sleeps
// are counted, so a slow condition makes the real wait longer.
bool wait_until(const std::function<bool()>& ready, int ms = 15000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// Waits for text that another process is expected to write, so it is no use for proving that
// something stays absent.
bool has_text(const fs::path& file, const std::string& needle) {
    return wait_until([&] { return read_text(file).find(needle) != std::string::npos; });
}

// A plain pair without a destructor: copies share the handle, and wait_exit is what closes it.
struct Process {
    HANDLE handle = nullptr;
    DWORD pid = 0;
};

// The program path is quoted because it may contain spaces. The child inherits this process's
// environment, so variables must be set before the call. On failure the result has a null handle,
// which wait_exit reports as -1.
Process start(const fs::path& program, const std::wstring& args = L"") {
    std::wstring line = L"\"" + program.wstring() + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return {};
    CloseHandle(pi.hThread);
    return {pi.hProcess, pi.dwProcessId};
}

// The exit code, or -1 when it did not end in time.
int wait_exit(Process& p, DWORD ms = 15000) {
    // On a timeout the handle stays open and the process keeps running, so a caller can wait
    // again.
    if (!p.handle || WaitForSingleObject(p.handle, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(p.handle, &code);
    CloseHandle(p.handle);
    // Cleared after closing, so a second wait returns -1 and does not use a closed handle.
    p.handle = nullptr;
    return static_cast<int>(code);
}

// A fresh installation: the notifier and the fake main program side by side.
struct Installation {
    // app holds the notifier beside a fake main program, and other holds a second copy of the fake
    // one. peer is the file in which the fake program records what it receives.
    fs::path root, app, other, appdata, app_path, peer;
    explicit Installation(const std::string& name) {
        const fs::path here = fs::path(get_app_dir_for_test());
        // The process id keeps runs apart, and anything left over under the same name is removed
        // first.
        root = fs::temp_directory_path() / ("qrvn-" + name + "-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        app = root / "app";
        other = root / "other";
        appdata = root / "AppData";
        app_path = appdata / "Halvenstrand" / "Quorvane";
        peer = root / "peer.log";
        fs::create_directories(app);
        fs::create_directories(other);
        fs::create_directories(app_path);
        // Both programs are expected beside this test's own executable.
        fs::copy_file(here / "notifier.exe", app / "notifier.exe");
        fs::copy_file(here / "Quorvane.exe", app / "Quorvane.exe");
        fs::copy_file(here / "Quorvane.exe", other / "Quorvane.exe");
        // Set in this process so that every program started later inherits them; an Installation
        // therefore has to exist before its processes are started.
        SetEnvironmentVariableW(L"APPDATA", appdata.wstring().c_str());
        SetEnvironmentVariableW(L"QRVN_PEER_OUT", peer.wstring().c_str());
    }
    ~Installation() {
        std::error_code ec;
        // The error code overload doesn't throw if a file is still in use, which matters in a
        // destructor.
        fs::remove_all(root, ec);
    }
    static std::wstring get_app_dir_for_test() {
        wchar_t buffer[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        return fs::path(std::wstring(buffer, n)).parent_path().wstring();
    }
    fs::path lock() const { return app_path / "app.lock"; }
    Process notifier(const std::string& token = "0123456789abcdef0123456789abcdef") {
        // The token goes both into this file and into the environment, so the two match. The
        // temporary stream is closed at the end of the statement, before the notifier starts.
        std::ofstream(app_path / ".lke_zdm", std::ios::binary) << token;
        SetEnvironmentVariableW(L"QRVN_LAUNCH_TOKEN", std::wstring(token.begin(), token.end()).c_str());
        Process p = start(app / "notifier.exe");
        // Removed again so that programs started later don't inherit the token.
        SetEnvironmentVariableW(L"QRVN_LAUNCH_TOKEN", nullptr);
        return p;
    }
    Process main_window(const fs::path& folder) {
        Process p = start(folder / "Quorvane.exe", L"serve");
        // The fake program writes its ready line after creating its window, so once this returns
        // the window can be found.
        CHECK(has_text(peer, "ready " + std::to_string(p.pid)));
        return p;
    }
    std::string log() const {
        std::string all;
        std::error_code ec;
        // Joins all log files; with no log folder the loop does not run and the result is empty.
        for (const auto& f : fs::directory_iterator(app_path / "logs", ec)) all += read_text(f.path());
        return all;
    }
};

// Looks for the class only, in any process, so a notifier left running by an earlier case would be
// found too.
HWND tray_window() { return FindWindowW(L"notifier", nullptr); }

HWND wait_tray() {
    HWND hwnd = nullptr;
    wait_until([&] { return (hwnd = tray_window()) != nullptr; });
    return hwnd;
}

// The main program running from the installation and the notifier beside it.
struct Session {
    // Members are initialised from top to bottom: the main window is ready before the notifier
    // starts, and the tray window is awaited last.
    Installation& inst;
    Process main = inst.main_window(inst.app);
    Process notifier = inst.notifier();
    HWND tray = wait_tray();

    // Exit was chosen: the main window is asked to quit, and both end, the lock gone.
    void check_exit_ends_both() {
        // 1028 is WM_USER + 4, the message on which the fake window quits. The lock is checked
        // only after the notifier has ended.
        CHECK(has_text(inst.peer, "msg 1028 0 0"));
        CHECK(wait_exit(notifier) == 0);
        CHECK(!fs::exists(inst.lock()));
        CHECK(wait_exit(main) == 0);
    }
};

void commands_reach_the_running_main_window() {
    Installation inst("commands");
    Session session{inst};
    const HWND tray = session.tray;
    CHECK(tray != nullptr);
    // The token file must already be gone once the tray window exists.
    CHECK(!fs::exists(inst.app_path / ".lke_zdm"));
    CHECK(read_text(inst.lock()) == std::to_string(session.notifier.pid));
    PostMessageW(tray, Win32Const::WM_COMMAND, Win32Const::ID_BACKUP, 0);
    CHECK(has_text(inst.peer, "msg 1027 2 0"));
    // The 7 fills the high word of wParam. Only the low word names the menu item, so the command
    // must still arrive as number 3.
    PostMessageW(tray, Win32Const::WM_COMMAND, (7u << 16) | Win32Const::ID_CHECK_UPDATES, 0);
    CHECK(has_text(inst.peer, "msg 1027 3 0"));
    PostMessageW(tray, Win32Const::WM_COMMAND, Win32Const::ID_QUIT, 0);
    session.check_exit_ends_both();
    // With a main window running, commands go to it as messages, and no second copy is started.
    CHECK(read_text(inst.peer).find("started") == std::string::npos);
}

void without_a_main_window_the_program_is_started_with_its_flag() {
    Installation inst("start");
    Process n = inst.notifier();
    const HWND tray = wait_tray();
    CHECK(tray != nullptr);
    PostMessageW(tray, Win32Const::WM_COMMAND, Win32Const::ID_SETTINGS, 0);
    // The line end is part of the match, so any further argument would fail. It also keeps the
    // plain start below from matching this line.
    CHECK(has_text(inst.peer, "started --settings\r\n"));
    PostMessageW(tray, IpcProtocol::WM_TRAYICON, 1, Win32Const::WM_LBUTTONUP);
    CHECK(has_text(inst.peer, "started\r\n"));
    PostMessageW(tray, IpcProtocol::WM_MAIN_APP_CLOSED, 0, 0);
    PostMessageW(tray, IpcProtocol::WM_EXIT_TRAY_APP, 0, 0);
    CHECK(wait_exit(n) == 0);
    CHECK(!fs::exists(inst.lock()));
}

void a_spoofed_main_window_is_not_asked_to_quit() {
    Installation inst("spoof");
    // This copy has the same file name, window class and title; only its folder differs from the
    // installation's.
    Process spoof = inst.main_window(inst.other);
    Process n = inst.notifier();
    const HWND tray = wait_tray();
    CHECK(tray != nullptr);
    PostMessageW(tray, Win32Const::WM_COMMAND, Win32Const::ID_QUIT, 0);
    CHECK(wait_exit(n) == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a message sent would have arrived: none must
    CHECK(read_text(inst.peer).find("msg ") == std::string::npos);
    CHECK(inst.log().find("[WARNING] IPC: found a window matching 'Quorvane' but its owning process did not match") !=
          std::string::npos);
    // It was never told to quit, so it is ended here; otherwise its files would still be in use
    // when the folder is removed.
    TerminateProcess(spoof.handle, 0);
    wait_exit(spoof);
}

void one_notifier_at_a_time_and_stale_locks_are_taken_over() {
    Installation inst("lock");
    // Plants a lock naming another process id, which the first notifier must replace with its own.
    std::ofstream(inst.lock(), std::ios::binary) << "4000000";
    Process first = inst.notifier();
    const HWND tray = wait_tray();
    CHECK(tray != nullptr);
    CHECK(read_text(inst.lock()) == std::to_string(first.pid));
    // The second start has a matching token, so the lock is the only thing that should stop it.
    // Its exit code is 0 as in a normal quit, so the unchanged lock is the real evidence.
    Process second = inst.notifier("another-token-for-the-second-one");
    CHECK(wait_exit(second) == 0);
    CHECK(read_text(inst.lock()) == std::to_string(first.pid));
    // Closing the hidden window runs the quit path.
    PostMessageW(tray, 16 /* WM_CLOSE */, 0, 0);
    CHECK(wait_exit(first) == 0);
    CHECK(!fs::exists(inst.lock()));
    // A refused token ends at once and touches no lock.
    std::ofstream(inst.lock(), std::ios::binary) << "4000000";
    std::ofstream(inst.app_path / ".lke_zdm", std::ios::binary) << "right";
    // Set by hand because inst.notifier would write the same token to both places.
    SetEnvironmentVariableW(L"QRVN_LAUNCH_TOKEN", L"wrong");
    Process refused = start(inst.app / "notifier.exe");
    SetEnvironmentVariableW(L"QRVN_LAUNCH_TOKEN", nullptr);
    CHECK(wait_exit(refused) == 0);
    CHECK(read_text(inst.lock()) == "4000000");
    CHECK(!fs::exists(inst.app_path / ".lke_zdm"));
}

// The visible top-level windows of one class that a process owns.
std::vector<HWND> visible_windows(const wchar_t* class_name, DWORD pid) {
    struct Search {
        const wchar_t* class_name;
        DWORD pid;
        std::vector<HWND> found;
    } search{class_name, pid, {}};
    // The callback has no captures, so that it converts to a plain function pointer; its state
    // travels through the LPARAM. A pid of 0 accepts windows of any process.
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64];
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if ((s.pid == 0 || owner == s.pid) && IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 64) > 0 &&
                std::wstring(name) == s.class_name)
                s.found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The notifier's open pop-up menu (the system's menu class), or null.
HWND open_menu(DWORD pid) {
    const auto menus = visible_windows(L"#32768", pid);
    // Two open menus also give null, so a click that opened the menu twice would fail the wait.
    return menus.size() == 1 ? menus.front() : nullptr;
}

void press_key(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    // In lParam the low bits hold a repeat count of 1, and the two top bits mark a key that was
    // down and is now released.
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void a_right_click_opens_the_real_menu_once() {
    Installation inst("menu");
    Session session{inst};
    const HWND tray = session.tray;
    const DWORD pid = session.notifier.pid;
    CHECK(tray != nullptr);
    // The balloon of a closed main program is shown by the shell.
    CHECK(visible_windows(L"tooltips_class32", 0).empty());
    PostMessageW(tray, IpcProtocol::WM_MAIN_APP_CLOSED, 0, 0);
    CHECK(wait_until([] { return !visible_windows(L"tooltips_class32", 0).empty(); }));

    // A click: the press, then the release. Escape closes what it opened, and then no menu is left.
    PostMessageW(tray, IpcProtocol::WM_TRAYICON, 1, 516);
    PostMessageW(tray, IpcProtocol::WM_TRAYICON, 1, 517);
    HWND menu = nullptr;
    CHECK(wait_until([&] { return (menu = open_menu(pid)) != nullptr; }));
    press_key(menu, VK_ESCAPE);
    CHECK(wait_until([&] { return visible_windows(L"#32768", pid).empty(); }));
    // Nothing was chosen: the notifier still answers, and the main window was sent nothing.
    PostMessageW(tray, IpcProtocol::WM_TRAYICON, 1, 517);
    CHECK(wait_until([&] { return (menu = open_menu(pid)) != nullptr; }));
    CHECK(read_text(inst.peer).find("msg ") == std::string::npos);
    // Up from no selection lands on the last row, "Exit".
    press_key(menu, VK_UP);
    press_key(menu, VK_RETURN);
    session.check_exit_ends_both();
}

// In this process: the icon loader and the menu's measuring on real GDI.
void icons_and_menu_rows_on_real_gdi() {
    const fs::path system_temp = fs::temp_directory_path();
    const fs::path temp = system_temp / ("qrvn-icons-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(temp);
    // Temporary files now go to a folder of their own, so the emptiness check further down shows
    // whether the icon loader left any behind.
    SetEnvironmentVariableW(L"TMP", temp.wstring().c_str());
    // GetIconInfo hands out copies of the bitmaps, which have to be deleted here. An icon without
    // a colour bitmap is measured by its mask, and an invalid one gives 0.
    const auto icon_size = [](ui::HICON icon) {
        ICONINFO info{};
        BITMAP bitmap{};
        if (!GetIconInfo(reinterpret_cast<HICON>(static_cast<std::uintptr_t>(icon)), &info)) return 0L;
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return bitmap.bmWidth;
    };
    const ui::HICON tray = _load_menu_icon(APP_ICON_FILENAME, TRAY_ICON_SIZE);
    CHECK(tray != 0);
    CHECK(icon_size(tray) == 32);
    for (const MenuItem& item : MENU_ITEMS) {
        const ui::HICON icon = _load_menu_icon(item.icon_file, ICON_SIZE);
        CHECK(icon != 0);
        CHECK(icon_size(icon) == 18);
        ui::destroy_icon(icon);
    }
    // A missing file and unreadable bytes must both give a null icon.
    CHECK(_load_menu_icon("missing.ico", ICON_SIZE) == 0);
    CHECK(_load_icon_from_bytes("not an icon at all", ICON_SIZE) == 0);
    CHECK(fs::is_empty(temp));
    // Put back before the folder is deleted, since the next temp_directory_path call depends on
    // it.
    SetEnvironmentVariableW(L"TMP", system_temp.wstring().c_str());
    fs::remove_all(temp);

    platform::ProcessLockFile lock(fs::temp_directory_path() / "qrvn-unused.lock");
    TrayNotifier notifier(lock);
    notifier._menu_labels = {{1003, "Check for updates"}};
    notifier._menu_font = ui::create_font(MENU_FONT_HEIGHT, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, MENU_FONT_NAME);
    win32::MEASUREITEMSTRUCT mis{Win32Const::ODT_MENU, 0, 1003, 0, 0, 1003};
    notifier._measure_menu_item(mis);
    // Measures the same text in the same font independently: a label 100 px wide must give a row
    // of 158.
    const ui::HDC dc = ui::get_dc(0);
    const ui::HGDIOBJ old = ui::select_object(dc, notifier._menu_font);
    ui::SIZE extent;
    ui::get_text_extent_point(dc, "Check for updates", extent);
    // The previous font is selected back before the device context is released.
    ui::select_object(dc, old);
    ui::release_dc(0, dc);
    CHECK(extent.cx > 0);
    CHECK(mis.itemWidth == static_cast<std::uint32_t>(extent.cx + 58));
    CHECK(mis.itemHeight == 28u);
    // Item 77 has no label, so only the fixed 58 px remain.
    win32::MEASUREITEMSTRUCT unknown{Win32Const::ODT_MENU, 0, 77, 0, 0, 77};
    notifier._measure_menu_item(unknown);
    CHECK(unknown.itemWidth == 58u);
    notifier._cleanup_menu_resources();
    CHECK(notifier._menu_font == 0);
}

}  // namespace

int main() {
    const std::pair<const char*, void (*)()> cases[] = {
        {"commands reach the running main window", &commands_reach_the_running_main_window},
        {"without a main window the program is started with its flag",
         &without_a_main_window_the_program_is_started_with_its_flag},
        {"a spoofed main window is not asked to quit", &a_spoofed_main_window_is_not_asked_to_quit},
        {"one notifier at a time and stale locks are taken over",
         &one_notifier_at_a_time_and_stale_locks_are_taken_over},
        {"a right click opens the real menu once", &a_right_click_opens_the_real_menu_once},
        {"icons and menu rows on real GDI", &icons_and_menu_rows_on_real_gdi},
    };
    for (const auto& [name, run] : cases) {
        // The count before the case tells whether this case added failures, as the counter is
        // never reset.
        const int before = failures;
        std::printf("[ RUN  ] %s\n", name);
        std::fflush(stdout);
        run();
        std::printf("[ %s ] %s\n", failures == before ? " OK " : "FAIL", name);
        std::fflush(stdout);
    }
    std::printf("%d failed check(s)\n", failures);
    return failures;
}
