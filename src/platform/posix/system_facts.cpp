#include "platform/system_facts.h"

#include <sys/utsname.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/host_root.h"

namespace quorvane::platform {
namespace {

// Bits of the leaf-1 EDX feature word, by the names /proc/cpuinfo lists.
const std::map<std::string, int>& edx_bits() {
    static const std::map<std::string, int> bits = {
        {"fpu", 0},    {"vme", 1},    {"de", 2},       {"pse", 3},   {"tsc", 4},     {"msr", 5},   {"pae", 6},
        {"mce", 7},    {"cx8", 8},    {"apic", 9},     {"sep", 11},  {"mtrr", 12},   {"pge", 13},  {"mca", 14},
        {"cmov", 15},  {"pat", 16},   {"pse36", 17},   {"pn", 18},   {"clflush", 19}, {"dts", 21}, {"acpi", 22},
        {"mmx", 23},   {"fxsr", 24},  {"sse", 25},     {"sse2", 26}, {"ss", 27},     {"ht", 28},   {"tm", 29},
        {"ia64", 30},  {"pbe", 31}};
    return bits;
}

bool to_int(const std::string& text, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(text, &used, 10);
        return used == text.size() && out >= 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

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
    const auto cpuinfo = read_host_file("/proc/cpuinfo");
    const auto blocks = cpuinfo ? cpuinfo_blocks(*cpuinfo) : std::vector<CpuInfoBlock>{};
    const CpuInfoBlock cpu = blocks.empty() ? CpuInfoBlock{} : blocks.front();
    int family = 0, model = 0, stepping = 0;
    const auto get = [&](const char* key) {
        auto it = cpu.find(key);
        return it == cpu.end() ? std::string() : it->second;
    };
    if (!to_int(get("cpu family"), family) || !to_int(get("model"), model) || !to_int(get("stepping"), stepping))
        return {};
    // The signature word: base and extended family and model, as the processor reports them.
    unsigned eax = static_cast<unsigned>(stepping & 0xF);
    eax |= static_cast<unsigned>(model & 0xF) << 4;
    if (family >= 0xF) {
        eax |= 0xFu << 8;
        eax |= static_cast<unsigned>((family - 0xF) & 0xFF) << 20;
    } else {
        eax |= static_cast<unsigned>(family & 0xF) << 8;
    }
    eax |= static_cast<unsigned>((model >> 4) & 0xF) << 16;
    unsigned edx = 0;
    std::istringstream flags(get("flags"));
    for (std::string flag; flags >> flag;) {
        if (auto it = edx_bits().find(flag); it != edx_bits().end()) edx |= 1u << it->second;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
    return text;
}

}  // namespace quorvane::platform
