#pragma once
// System facts of the machine: names of the OS and the host, hardware ids.
// Every source lies under host_root(), so tests can inject a machine.

#include <string>

namespace quorvane::platform {

struct OsFacts {
    std::string system;   // "Linux"
    std::string node;     // host name
    std::string release;  // kernel release
    std::string version;  // kernel version text
    std::string machine;  // machine type, e.g. "x86_64"
};

// Read from /proc/sys/kernel; a missing entry falls back to uname() of the
// running kernel. Fields stay empty only when neither answers.
OsFacts os_facts();

// Installation id from /etc/machine-id, trimmed; "" when unreadable.
std::string read_machine_id();
// A field of /sys/class/dmi/id ("product_uuid", "board_vendor", ...), trimmed;
// "" when missing or unreadable (several fields are readable by root only).
std::string read_dmi_field(const std::string& field);
// Processor id in the form "<feature word><signature>" (16 upper-case hex
// digits) read from the processor's leaf 1; "" when the processor tells none.
std::string read_processor_id();

}  // namespace quorvane::platform
