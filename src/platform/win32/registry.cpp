#include "platform/registry.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {
namespace {

HKEY root_of(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// As on the stand-in: either slash separates, outer separators are ignored.
std::wstring key_path(const std::string& key) {
    std::string out = key;
    std::replace(out.begin(), out.end(), '/', '\\');
    const auto first = out.find_first_not_of('\\');
    if (first == std::string::npos) return {};
    out = out.substr(first, out.find_last_not_of('\\') - first + 1);
    return to_wide(out);
}

class OpenKey {
public:
    OpenKey(RegistryHive hive, const std::string& key, REGSAM access) {
        status_ = ::RegOpenKeyExW(root_of(hive), key_path(key).c_str(), 0, access, &key_);
        if (status_ != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }
    LSTATUS status() const { return status_; }

private:
    HKEY key_ = nullptr;
    LSTATUS status_ = ERROR_SUCCESS;
};

bool report(LSTATUS status, std::string* error) {
    if (status == ERROR_SUCCESS) return true;
    if (error) *error = win32_error_text(static_cast<DWORD>(status));
    return false;
}

LSTATUS set_text(HKEY key, const std::string& name, const std::string& value) {
    const std::wstring text = to_wide(value);
    return ::RegSetValueExW(key, to_wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Gone afterwards counts as done: a value that never existed included.
LSTATUS delete_named(HKEY key, const std::string& name) {
    const LSTATUS status = ::RegDeleteValueW(key, to_wide(name).c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

std::optional<std::filesystem::path> registry_file() { return std::nullopt; }

std::optional<std::string> registry_get_value(RegistryHive hive, const std::string& key, const std::string& name) {
    const OpenKey open(hive, key, KEY_QUERY_VALUE);
    if (!open) return std::nullopt;
    const std::wstring value_name = to_wide(name);
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(open.get(), value_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(open.get(), value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                           &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, buffer.data(), sizeof number);
        return std::to_string(number);
    }
    if (type == REG_QWORD && size == sizeof(ULONGLONG)) {
        ULONGLONG number = 0;
        std::memcpy(&number, buffer.data(), sizeof number);
        return std::to_string(number);
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // A stored text need not end in its terminator.
    buffer.resize(size / sizeof(wchar_t));
    while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
    return from_wide(buffer);
}

bool registry_set_value(RegistryHive hive, const std::string& key, const std::string& name, const std::string& value) {
    HKEY handle = nullptr;
    if (::RegCreateKeyExW(root_of(hive), key_path(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                          nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = set_text(handle, name, value) == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return ok;
}

bool registry_delete_value(RegistryHive hive, const std::string& key, const std::string& name) {
    const OpenKey open(hive, key, KEY_SET_VALUE);
    if (!open) return open.status() == ERROR_FILE_NOT_FOUND;
    return delete_named(open.get(), name) == ERROR_SUCCESS;
}

std::optional<RegistryKey> RegistryKey::open(RegistryHive hive, const std::string& key, RegistryAccess access,
                                             std::string* error) {
    const OpenKey open(hive, key, access == RegistryAccess::AllAccess ? KEY_ALL_ACCESS : KEY_READ);
    if (!report(open.status(), error)) return std::nullopt;
    return RegistryKey(hive, key, access);
}

// The key is opened again for each change, with no more access than it was
// opened with: one removed meanwhile reports that it is gone.
bool RegistryKey::set_string(const std::string& name, const std::string& value, std::string* error) {
    if (access_ != RegistryAccess::AllAccess) return report(ERROR_ACCESS_DENIED, error);
    const OpenKey open(hive_, key_, KEY_SET_VALUE);
    return report(open ? set_text(open.get(), name, value) : open.status(), error);
}

bool RegistryKey::delete_value(const std::string& name, std::string* error) {
    if (access_ != RegistryAccess::AllAccess) return report(ERROR_ACCESS_DENIED, error);
    const OpenKey open(hive_, key_, KEY_SET_VALUE);
    return report(open ? delete_named(open.get(), name) : open.status(), error);
}

}  // namespace quorvane::platform
