#include "platform/system_facts.h"

#include <sys/utsname.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdio>

#include "platform/host_root.h"

namespace quorvane::platform {
OsFacts os_facts() {
    OsFacts facts;
    struct utsname uts {};
    const bool have_uts = ::uname(&uts) == 0;
    const auto pick = [&](std::string_view path, const char* fallback) {
        std::string value = read_host_text(path);
        if (value.empty() && have_uts) value = trimmed(fallback);
        return value;
    };
    facts.system = pick("/proc/sys/kernel/ostype", uts.sysname);
    facts.node = pick("/proc/sys/kernel/hostname", uts.nodename);
    facts.release = pick("/proc/sys/kernel/osrelease", uts.release);
    facts.version = pick("/proc/sys/kernel/version", uts.version);
    facts.machine = pick("/proc/sys/kernel/arch", uts.machine);
    return facts;
}

std::string read_machine_id() { return read_host_text("/etc/machine-id"); }

std::string read_dmi_field(const std::string& field) {
    if (field.empty() || field.find('/') != std::string::npos || field.find("..") != std::string::npos) return {};
    return read_host_text("/sys/class/dmi/id/" + field);
}

std::string read_processor_id() {
#if defined(__x86_64__) || defined(__i386__)
    // Leaf 1 of the processor itself: its feature word and signature, as the
    // management class reports ProcessorId. The kernel's flag list is no
    // source: it changes between kernels and would change the store's key.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return {};
    char text[17];
    std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
    return text;
#else
    return {};
#endif
}

}  // namespace quorvane::platform
