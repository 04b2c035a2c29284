#include "platform/app_dir.h"

#include <filesystem>
#include <vector>

#include <windows.h>

namespace quorvane {

std::string get_app_dir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::filesystem::current_path().string();
        if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n)).parent_path().string();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace quorvane
