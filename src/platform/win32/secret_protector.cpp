#include "platform/secret_protector.h"

#include "platform/win32/wide_text.h"

#include <windows.h>
#include <dpapi.h>

namespace quorvane::platform {
namespace {

DATA_BLOB blob_of(std::string_view bytes) {
    DATA_BLOB blob{};
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

// The system's output, wiped and freed once copied.
std::string take(DATA_BLOB& out) {
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return bytes;
}

}  // namespace

// DPAPI keeps the user's keys itself: the folder is the stand-in's.
SecretProtector::SecretProtector(std::filesystem::path key_folder)
    : key_file_(std::move(key_folder) / "secret_protector.key") {}

// Bound to the user account, not the machine; no prompt, flags 0.
SecretResult SecretProtector::protect(std::string_view data, std::string_view entropy,
                                      std::string_view description) const {
    DATA_BLOB in = blob_of(data), extra = blob_of(entropy), out{};
    const std::wstring text = to_wide(std::string(description));
    if (!::CryptProtectData(&in, text.c_str(), entropy.empty() ? nullptr : &extra, nullptr, nullptr, 0, &out))
        return {std::nullopt, win32_error_text(::GetLastError())};
    return {take(out), {}};
}

SecretResult SecretProtector::unprotect(std::string_view blob, std::string_view entropy) const {
    DATA_BLOB in = blob_of(blob), extra = blob_of(entropy), out{};
    if (!::CryptUnprotectData(&in, nullptr, entropy.empty() ? nullptr : &extra, nullptr, nullptr, 0, &out))
        return {std::nullopt, win32_error_text(::GetLastError())};
    return {take(out), {}};
}

const SecretProtector& user_secret_protector() {
    static const SecretProtector protector{std::filesystem::path()};
    return protector;
}

}  // namespace quorvane::platform
