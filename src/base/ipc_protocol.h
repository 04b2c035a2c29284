/*
 * Fixes the numbers and names by which two separate programs find and address each other, and
 * restates the part of the Windows API the notifier needs without including the system headers.
 * Both programs have to be built with the same message and action values, since only bare numbers
 * cross between them. The record types must match the system's layout byte for byte, which the
 * size checks at the end help to guard.
 */
#pragma once
// The window messages between the main program and the notifier, the tray
// actions they carry, and the Windows constants and records the notifier uses.

#include <cstdint>
#include <string>

#include "base/config.h"

namespace quorvane {

struct IpcProtocol {
    // Windows leaves the numbers from here up to 0x7FFF to each window class, so the five messages
    // below, 1025 to 1029, have their meaning only for these programs' windows.
    static constexpr std::uint32_t WM_USER = 1024;
    // Class name and title are plain text from Config; renaming a product there changes them as
    // well, so both programs need rebuilding together.
    static inline const std::string TRAY_WINDOW_CLASS = Config::TRAY_APP_SAFE_NAME;
    static inline const std::string MAIN_WINDOW_TITLE = Config::APP_NAME;

    static constexpr std::uint32_t WM_TRAYICON = WM_USER + 1;
    static constexpr std::uint32_t WM_MAIN_APP_CLOSED = WM_USER + 2;
    static constexpr std::uint32_t WM_OPEN_PAGE = WM_USER + 3;
    static constexpr std::uint32_t WM_QUIT_MAIN_APP = WM_USER + 4;
    static constexpr std::uint32_t WM_EXIT_TRAY_APP = WM_USER + 5;

    // Separate from the menu ids in Win32Const: running a scan is action 1 but menu command 1001.
    static constexpr int TRAY_ACTION_RUN_SCAN = 1;
    static constexpr int TRAY_ACTION_BACKUP = 2;
    static constexpr int TRAY_ACTION_CHECK_UPDATES = 3;
    static constexpr int TRAY_ACTION_SETTINGS = 4;
    static constexpr int TRAY_ACTION_SCAN_SUMMARY = 6;  // no action has the value 5

    static inline const std::string EXPECTED_MAIN_EXE = Config::APP_EXE_NAME;
    static inline const std::string EXPECTED_TRAY_EXE = Config::TRAY_APP_EXE;
};

// The names equal macros of the Windows headers. If windows.h came first in a source file, the
// preprocessor would replace them with numbers and these declarations would not compile.
struct Win32Const {
    // window messages
    static constexpr std::uint32_t WM_COMMAND = 273;
    static constexpr std::uint32_t WM_LBUTTONUP = 514;
    // Holds the press (the system's WM_RBUTTONDOWN): the tray menu ignores it
    // and opens on the release (517) only.
    static constexpr std::uint32_t WM_RBUTTONUP = 516;
    static constexpr std::uint32_t WM_DESTROY = 2;
    // Windows sends this and WM_DRAWITEM to the owner of a menu with owner-drawn items: first for
    // the size, then for the painting.
    static constexpr std::uint32_t WM_MEASUREITEM = 44;
    static constexpr std::uint32_t WM_DRAWITEM = 43;
    // tray icon
    static constexpr std::uint32_t NIM_ADD = 0;
    static constexpr std::uint32_t NIM_MODIFY = 1;
    static constexpr std::uint32_t NIM_DELETE = 2;
    // The NIF values are bits that say which fields of NOTIFYICONDATAW are filled in; message,
    // icon and tip together make 7.
    static constexpr std::uint32_t NIF_MESSAGE = 1;
    static constexpr std::uint32_t NIF_ICON = 2;
    static constexpr std::uint32_t NIF_TIP = 4;
    static constexpr std::uint32_t NIF_INFO = 16;
    static constexpr std::uint32_t NIIF_INFO = 1;
    // pop-up menu
    static constexpr std::uint32_t TPM_RETURNCMD = 256;
    static constexpr std::uint32_t TPM_RIGHTBUTTON = 2;
    static constexpr std::uint32_t MF_BYCOMMAND = 0;
    // Equal to TPM_RETURNCMD by coincidence of value; one goes with menu items, the other with
    // showing the menu.
    static constexpr std::uint32_t MF_OWNERDRAWN = 256;
    static constexpr std::uint32_t ODT_MENU = 1;
    static constexpr std::uint32_t ODS_SELECTED = 1;
    // window display
    static constexpr int SW_RESTORE = 9;
    // icons
    static constexpr std::uint32_t IMAGE_ICON = 1;
    // Makes the image name a file path instead of a resource name.
    static constexpr std::uint32_t LR_LOADFROMFILE = 16;
    static constexpr std::uint32_t DI_NORMAL = 3;
    // system colours
    static constexpr int COLOR_MENU = 4;
    static constexpr int COLOR_HIGHLIGHT = 13;
    static constexpr int COLOR_HIGHLIGHTTEXT = 14;
    static constexpr int COLOR_MENUTEXT = 7;
    // text drawing
    static constexpr std::uint32_t DT_LEFT = 0;
    // Takes effect only together with DT_SINGLELINE; the pair gives 36.
    static constexpr std::uint32_t DT_VCENTER = 4;
    static constexpr std::uint32_t DT_SINGLELINE = 32;
    static constexpr int BKMODE_TRANSPARENT = 1;
    // font
    static constexpr int FW_NORMAL = 400;
    static constexpr std::uint32_t DEFAULT_CHARSET = 1;
    static constexpr std::uint32_t OUT_DEFAULT_PRECIS = 0;
    static constexpr std::uint32_t CLIP_DEFAULT_PRECIS = 0;
    static constexpr std::uint32_t DEFAULT_QUALITY = 0;
    static constexpr std::uint32_t DEFAULT_PITCH = 0;
    static constexpr std::uint32_t FF_DONTCARE = 0;
    // tray menu commands (the program's own numbers)
    static constexpr std::uint32_t ID_RUN_SCAN = 1001;
    // Menu ids must not be 0, because a menu shown with TPM_RETURNCMD returns 0 when nothing was
    // chosen.
    static constexpr std::uint32_t ID_BACKUP = 1002;
    static constexpr std::uint32_t ID_CHECK_UPDATES = 1003;
    static constexpr std::uint32_t ID_SETTINGS = 1004;
    static constexpr std::uint32_t ID_QUIT = 1005;
    // process access
    static constexpr std::uint32_t PROCESS_QUERY_LIMITED_INFORMATION = 4096;
};

// The records the notifier hands to the Windows API, laid out as the 64-bit
// build declares them. Handles are pointer-sized.
namespace win32 {

using HANDLE = std::uint64_t;
using HWND = HANDLE;
using HICON = HANDLE;
using HINSTANCE = HANDLE;
using HBRUSH = HANDLE;
using HDC = HANDLE;
using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;
using WNDPROC = LRESULT (*)(HWND, std::uint32_t, WPARAM, LPARAM);

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// cbSize has to hold the size of this record before the call, as Windows uses it to tell versions
// apart. char16_t matches the 16-bit Windows character on every compiler.
struct NOTIFYICONDATAW {
    std::uint32_t cbSize;
    HWND hWnd;
    std::uint32_t uID;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    HICON hIcon;
    // Room for 127 characters and the terminating zero; szInfo takes 255 and szInfoTitle 63 in the
    // same way.
    char16_t szTip[128];
    std::uint32_t dwState;
    std::uint32_t dwStateMask;
    char16_t szInfo[256];
    std::uint32_t uTimeout;
    char16_t szInfoTitle[64];
    std::uint32_t dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};

// cbSize must be set here as well, or registering the class fails.
struct WNDCLASSEXW {
    std::uint32_t cbSize;
    std::uint32_t style;
    WNDPROC lpfnWndProc;
    std::int32_t cbClsExtra;
    std::int32_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HICON hCursor;
    HBRUSH hbrBackground;
    const char16_t* lpszMenuName;
    const char16_t* lpszClassName;
    HICON hIconSm;
};

// The receiver writes itemWidth and itemHeight back into this record; the other fields arrive
// filled in.
struct MEASUREITEMSTRUCT {
    std::uint32_t CtlType;
    std::uint32_t CtlID;
    std::uint32_t itemID;
    std::uint32_t itemWidth;
    std::uint32_t itemHeight;
    std::uint64_t itemData;  // the menu command id
};

// right and bottom lie just outside the area, so the width is right - left.
struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct DRAWITEMSTRUCT {
    std::uint32_t CtlType;
    std::uint32_t CtlID;
    std::uint32_t itemID;
    std::uint32_t itemAction;
    // A set of bits: test it with & ODS_SELECTED, not with ==.
    std::uint32_t itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    std::uint64_t itemData;
};

// The sizes the 64-bit Windows headers give these records.
static_assert(sizeof(GUID) == 16);
// The total includes padding, such as the four bytes after cbSize that align hWnd to 8. A size
// check does not notice two swapped members of equal size, so the order needs care too.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
static_assert(sizeof(WNDCLASSEXW) == 80);
static_assert(sizeof(MEASUREITEMSTRUCT) == 32);
static_assert(sizeof(DRAWITEMSTRUCT) == 64);

}  // namespace win32

}  // namespace quorvane
