#pragma once
// A reference backend offering one program release whose installer it serves
// from its unsigned download route.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "base/digest.h"
#include "support/backend_fixture.h"
#include "support/temp_dir.h"

namespace quorvane::test {

inline const std::string INSTALLER_NAME = "quorvane-setup-1.1.0.exe";

// Writes a catalogue whose release (version code 110, "1.1.0") has `installer` as its file;
// `release` adds to or overrides the entry.
inline std::string write_release_catalogue(const TempDir& dir, const std::string& installer,
                                           const nlohmann::json& release = nlohmann::json::object()) {
    std::filesystem::create_directories(dir / "installers");
    write_file(dir / "installers" / INSTALLER_NAME, installer);
    nlohmann::json entry = {{"version_code", 110},
                            {"version", "1.1.0"},
                            {"installer_file", INSTALLER_NAME},
                            {"is_mandatory", false},
                            {"release_date", "2026-12-15T09:00:00Z"},
                            {"release_notes", "Faster scans.\nFewer restarts."}};
    entry.update(release);
    write_file(dir / "catalogue.json",
               nlohmann::json{{"drivers", nlohmann::json::array()}, {"app_update", entry}}.dump());
    return dir.path().string();
}

// Bytes that are not all alike, so a piece out of place changes the digest.
inline std::string installer_bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

inline std::string installer_url(const BackendProcess& backend) {
    return backend.server_base() + "/downloads/" + INSTALLER_NAME;
}

}  // namespace quorvane::test
