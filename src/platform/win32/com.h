#pragma once
// COM for the management service and the Task Scheduler: owned interface
// pointers and texts, and COM set up for the calling thread.

#include <cstdio>
#include <string>

#include "platform/win32/wide_text.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

namespace quorvane::platform::com {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** out() { return &p_; }
    void** out_void() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

inline std::string failure(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(code) + ": " + win32_error_text(static_cast<DWORD>(hr));
}

// COM for this thread, for the life of the call; a thread that has it already keeps its own.
class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {
        // Once per process; a program that set it up itself keeps its choice.
        static const HRESULT security = ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE,
                                                               nullptr);
        (void)security;
    }
    ~ComScope() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
    HRESULT status() const { return hr_; }

private:
    HRESULT hr_;
};

class Bstr {
public:
    explicit Bstr(const std::string& text) : b_(::SysAllocString(to_wide(text).c_str())) {}
    ~Bstr() { ::SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }

private:
    BSTR b_;
};

}  // namespace quorvane::platform::com
