#include "platform/win32/wmi.h"

#include "platform/win32/com.h"
#include "platform/win32/wide_text.h"

#include <windows.h>
#include <wbemidl.h>

namespace quorvane::platform::wmi {
namespace {

using com::Bstr;
using com::ComPtr;
using com::ComScope;
using com::failure;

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
        case VT_I1:
            out.number = v.cVal;
            break;
        case VT_UI1:
            out.number = v.bVal;
            break;
        case VT_I2:
            out.number = v.iVal;
            break;
        case VT_UI2:
            out.number = v.uiVal;
            break;
        case VT_I4:
            out.number = v.lVal;
            break;
        case VT_UI4:
            out.number = v.ulVal;
            break;
        case VT_I8:
            out.number = v.llVal;
            break;
        case VT_UI8:
            out.number = static_cast<std::int64_t>(v.ullVal);
            break;
        case VT_BOOL:
            out.number = v.boolVal ? 1 : 0;
            break;
        default:
            break;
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
    const ComScope scope;
    if (!scope.usable()) {
        answer.error = failure(scope.status());
        return answer;
    }
    ComPtr<IWbemLocator> locator;
    HRESULT hr =
        ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.out_void());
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
