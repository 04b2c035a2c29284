#pragma once
// The PC's identity: hardware and installation ids condensed into one
// fingerprint, the secrets derived from it, and the companions' signature check.

#include <string>
#include <utility>

namespace quorvane {

std::string get_os_machine_id();                                   // "" on failure
std::string get_windows_device_id();                               // "" on failure
std::pair<std::string, std::string> get_system_uuid_and_cpu_id();  // ("","") on failure
const std::string& generate_hardware_fingerprint();                // computed once per process
std::string derive_secret(const std::string& purpose);
const std::string& RAW_UUID();     // store passphrase (64 hex)
const std::string& RAW_ENTROPY();  // DPAPI entropy secret (64 hex)
bool verify_exe_integrity(const std::string& exe_path, const std::string& sig_path, const std::string& public_key_hex);

}  // namespace quorvane
