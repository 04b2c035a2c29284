#pragma once
// Included first in every file of the Windows build. The Windows headers name
// their constants with macros, and the project's constant holders (Win32Const,
// IpcProtocol) use the same names; so the headers come once, here, and these
// macros go: the holders' members stand for them from then on.

#include <windows.h>
#include <shellapi.h>

#undef BKMODE_TRANSPARENT
#undef CLIP_DEFAULT_PRECIS
#undef COLOR_HIGHLIGHT
#undef COLOR_HIGHLIGHTTEXT
#undef COLOR_MENU
#undef COLOR_MENUTEXT
#undef DEFAULT_CHARSET
#undef DEFAULT_PITCH
#undef DEFAULT_QUALITY
#undef DI_NORMAL
#undef DT_LEFT
#undef DT_SINGLELINE
#undef DT_VCENTER
#undef FF_DONTCARE
#undef FW_NORMAL
#undef ID_BACKUP
#undef ID_CHECK_UPDATES
#undef ID_QUIT
#undef ID_RUN_SCAN
#undef ID_SETTINGS
#undef IMAGE_ICON
#undef LR_LOADFROMFILE
#undef MF_BYCOMMAND
#undef MF_OWNERDRAWN
#undef MF_SEPARATOR
#undef NIF_ICON
#undef NIF_INFO
#undef NIF_MESSAGE
#undef NIF_TIP
#undef NIIF_INFO
#undef NIM_ADD
#undef NIM_DELETE
#undef NIM_MODIFY
#undef ODS_SELECTED
#undef ODT_MENU
#undef OUT_DEFAULT_PRECIS
#undef PROCESS_QUERY_LIMITED_INFORMATION
#undef SW_RESTORE
#undef TPM_RETURNCMD
#undef TPM_RIGHTBUTTON
#undef TRAY_ACTION_BACKUP
#undef TRAY_ACTION_CHECK_UPDATES
#undef TRAY_ACTION_RUN_SCAN
#undef TRAY_ACTION_SCAN_SUMMARY
#undef TRAY_ACTION_SETTINGS
#undef WM_CLOSE
#undef WM_COMMAND
#undef WM_DESTROY
#undef WM_DRAWITEM
#undef WM_EXIT_TRAY_APP
#undef WM_LBUTTONUP
#undef WM_MAIN_APP_CLOSED
#undef WM_MEASUREITEM
#undef WM_OPEN_PAGE
#undef WM_QUIT
#undef WM_QUIT_MAIN_APP
#undef WM_RBUTTONUP
#undef WM_TRAYICON
#undef WM_USER
