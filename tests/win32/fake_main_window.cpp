// A stand-in for the main program under wine, for the notifier's Windows tests.
//   Quorvane.exe serve      a top-level window titled "Quorvane" that appends
//                           "msg <n> <wParam> <lParam>" to QRVN_PEER_OUT for every
//                           message above WM_USER, and ends on 1028 or after 20 s
//   Quorvane.exe <args...>  appends "started <args...>" (as a started main program)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void note(const std::wstring& line) {
    wchar_t path[1024];
    if (!GetEnvironmentVariableW(L"QRVN_PEER_OUT", path, 1024)) return;
    FILE* out = _wfopen(path, L"a");
    if (!out) return;
    fwprintf(out, L"%ls\n", line.c_str());
    fclose(out);
}

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message > WM_USER) {
        note(L"msg " + std::to_wstring(message) + L" " + std::to_wstring(wparam) + L" " + std::to_wstring(lparam));
        if (message == WM_USER + 4) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
    if (std::wcscmp(command_line, L"serve") != 0) {
        note(std::wstring(L"started") + (*command_line ? L" " : L"") + command_line);
        return 0;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &procedure;
    wc.hInstance = instance;
    wc.lpszClassName = L"Qt";
    RegisterClassExW(&wc);
    CreateWindowExW(0, L"Qt", L"Quorvane", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, instance, nullptr);
    note(L"ready " + std::to_wstring(GetCurrentProcessId()));
    SetTimer(nullptr, 0, 20000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        DispatchMessageW(&msg);
    }
    return 0;
}
