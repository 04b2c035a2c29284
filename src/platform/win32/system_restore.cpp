#include "platform/system_restore.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/wmi.h"

#include <windows.h>

namespace quorvane::platform {

WmiRestorePointQuery query_system_restore_points() {
    WmiRestorePointQuery query;
    const auto answer = wmi::query("ROOT\\DEFAULT", "SELECT * FROM SystemRestore",
                                   {"CreationTime", "Description", "RestorePointType", "SequenceNumber"});
    if (!answer.ok) {
        query.error = answer.error;
        return query;
    }
    for (const auto& row : answer.rows) {
        WmiRestorePoint point;
        point.CreationTime = wmi::text(row, "CreationTime");
        point.Description = wmi::text(row, "Description");
        point.RestorePointType = wmi::number(row, "RestorePointType").value_or(0);
        point.SequenceNumber = wmi::number(row, "SequenceNumber").value_or(0);
        query.instances.push_back(std::move(point));
    }
    query.ok = true;
    return query;
}

// The library comes from the system folder only, never from beside the program.
RestorePointRemoval remove_restore_point(std::uint32_t sequence_number) {
    RestorePointRemoval removal;
    wchar_t folder[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    const std::wstring path = std::wstring(folder, n < MAX_PATH ? n : 0) + L"\\srclient.dll";
    const HMODULE library = n ? ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
    using Remove = DWORD(WINAPI*)(DWORD);
    const auto remove =
        library ? reinterpret_cast<Remove>(reinterpret_cast<void*>(::GetProcAddress(library, "SRRemoveRestorePoint")))
                : nullptr;
    if (!remove) {
        removal.library_found = false;
        if (library) ::FreeLibrary(library);
        return removal;
    }
    removal.code = remove(sequence_number);
    ::FreeLibrary(library);
    return removal;
}

}  // namespace quorvane::platform
