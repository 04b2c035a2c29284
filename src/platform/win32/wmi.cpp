#include "platform/win32/wmi.h"

#include <cstdio>

#include "platform/win32/wide_text.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

namespace quorvane::platform::wmi {
namespace {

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

std::string failure(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(code) + ": " + win32_error_text(static_cast<DWORD>(hr));
}

// COM for this thread, for the life of the call; a thread that has it already keeps its own.
class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {
        // Once per process; a program that set it up itself keeps its choice.
        static const HRESULT security =
            ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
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

// WMI hands unsigned 32-bit numbers over as signed ones; the type says which they are.
Value value_of(const VARIANT& v, CIMTYPE type) {
    Value out;
    if (v.vt == VT_I4 && type == CIM_UINT32) {
        out.number = static_cast<std::int64_t>(static_cast<std::uint32_t>(v.lVal));
        return out;
    }
    switch (v.vt) {
    case VT_BSTR:
        out.text = from_wide(std::wstring(v.bstrVal, ::SysStringLen(v.bstrVal)));
        break;
    case VT_I1: out.number = v.cVal; break;
    case VT_UI1: out.number = v.bVal; break;
    case VT_I2: out.number = v.iVal; break;
    case VT_UI2: out.number = v.uiVal; break;
    case VT_I4: out.number = v.lVal; break;
    case VT_UI4: out.number = v.ulVal; break;
    case VT_I8: out.number = v.llVal; break;
    case VT_UI8: out.number = static_cast<std::int64_t>(v.ullVal); break;
    case VT_BOOL: out.number = v.boolVal ? 1 : 0; break;
    default: break;
    }
    // Large unsigned numbers come as text (uint64 in WMI); read them as numbers too.
    if (out.text && !out.number && !out.text->empty() &&
        out.text->find_first_not_of("0123456789") == std::string::npos && out.text->size() < 20)
        out.number = std::stoll(*out.text);
    return out;
}

}  // namespace

Answer query(const std::string& name_space, const std::string& wql, const std::vector<std::string>& properties) {
    Answer answer;
    const ComScope com;
    if (!com.usable()) {
        answer.error = failure(com.status());
        return answer;
    }
    ComPtr<IWbemLocator> locator;
    HRESULT hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    locator.out_void());
    ComPtr<IWbemServices> services;
    if (SUCCEEDED(hr)) {
        const Bstr ns(name_space);
        hr = locator->ConnectServer(ns.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out());
    }
    if (SUCCEEDED(hr))
        hr = ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    // Some services refuse the blanket and answer all the same.
    if (hr == E_NOINTERFACE) hr = S_OK;
    ComPtr<IEnumWbemClassObject> rows;
    if (SUCCEEDED(hr)) {
        const Bstr language("WQL"), text(wql);
        hr = services->ExecQuery(language.get(), text.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                 nullptr, rows.out());
    }
    if (FAILED(hr)) {
        answer.error = failure(hr);
        return answer;
    }
    for (;;) {
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        hr = rows->Next(static_cast<LONG>(WBEM_INFINITE), 1, object.out(), &returned);
        if (FAILED(hr)) {
            answer.error = failure(hr);
            answer.rows.clear();
            return answer;
        }
        if (returned == 0) break;
        Row row;
        for (const auto& name : properties) {
            VARIANT v;
            ::VariantInit(&v);
            CIMTYPE type = CIM_EMPTY;
            if (SUCCEEDED(object->Get(to_wide(name).c_str(), 0, &v, &type, nullptr))) row[name] = value_of(v, type);
            ::VariantClear(&v);
        }
        answer.rows.push_back(std::move(row));
    }
    answer.ok = true;
    return answer;
}

std::optional<std::int64_t> number(const Row& row, const std::string& name) {
    const auto it = row.find(name);
    return it != row.end() ? it->second.number : std::nullopt;
}

std::string text(const Row& row, const std::string& name) {
    const auto it = row.find(name);
    return it != row.end() && it->second.text ? *it->second.text : std::string();
}

}  // namespace quorvane::platform::wmi
