#include "platform/system_facts.h"

#include <map>

#include "platform/registry.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wmi.h"

#include <windows.h>

namespace quorvane::platform {
namespace {

std::string first_text(const std::string& wmi_class, const std::string& property) {
    const auto answer = wmi::query("ROOT\\CIMV2", "SELECT " + property + " FROM " + wmi_class, {property});
    if (!answer.ok || answer.rows.empty()) return {};
    std::string value = wmi::text(answer.rows.front(), property);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    return value;
}

}  // namespace

// As Windows names itself: "Windows", the computer's name, the release
// ("10"), the version with its build ("10.0.19045") and the machine type.
OsFacts os_facts() {
    OsFacts facts;
    facts.system = "Windows";
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (::GetComputerNameW(name, &size)) facts.node = from_wide(std::wstring(name, size));
    // The version the system really runs, not the one a manifest lets it report.
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto get_version =
        ntdll ? reinterpret_cast<GetVersion>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (get_version && get_version(&version) == 0) {
        facts.release = std::to_string(version.dwMajorVersion);
        facts.version = std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
                        std::to_string(version.dwBuildNumber);
    }
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            facts.machine = "AMD64";
            break;
        case PROCESSOR_ARCHITECTURE_ARM64:
            facts.machine = "ARM64";
            break;
        case PROCESSOR_ARCHITECTURE_INTEL:
            facts.machine = "x86";
            break;
        default:
            break;
    }
    return facts;
}

std::string read_machine_id() {
    return registry_get_value(RegistryHive::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid")
        .value_or("");
}

// The firmware's fields by their Linux names, from the management classes.
std::string read_dmi_field(const std::string& field) {
    static const std::map<std::string, std::pair<const char*, const char*>> sources{
        {"product_uuid", {"Win32_ComputerSystemProduct", "UUID"}},
        {"product_name", {"Win32_ComputerSystem", "Model"}},
        {"sys_vendor", {"Win32_ComputerSystem", "Manufacturer"}},
        {"board_vendor", {"Win32_BaseBoard", "Manufacturer"}},
        {"board_name", {"Win32_BaseBoard", "Product"}},
        {"board_serial", {"Win32_BaseBoard", "SerialNumber"}},
    };
    const auto it = sources.find(field);
    return it == sources.end() ? std::string() : first_text(it->second.first, it->second.second);
}

std::string read_processor_id() { return first_text("Win32_Processor", "ProcessorId"); }

}  // namespace quorvane::platform
