// Prints the machine identity of the process, one value a line, so tests can
// inject a machine through the environment and read what the program derives.
#include <iostream>

#include "core/machine_identity.h"

int main() {
    using namespace quorvane;
    const auto [uuid, cpu] = get_system_uuid_and_cpu_id();
    std::cout << generate_hardware_fingerprint() << "\n"
              << get_os_machine_id() << "\n"
              << get_windows_device_id() << "\n"
              << uuid << "\n"
              << cpu << "\n"
              << RAW_UUID() << "\n"
              << RAW_ENTROPY() << "\n";
    return 0;
}
