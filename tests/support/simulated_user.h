#pragma once
// A user of the simulated machine in a temporary root: the profile with its
// AppData folders and Temp, C:\Windows, and the environment pointing there
// (QRVN_SIM_ROOT, USERPROFILE, APPDATA, LOCALAPPDATA, TEMP, TMP, SystemRoot)
// for the life of the object; TMPDIR keeps the test's own temporary files on the host.

#include <filesystem>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quorvane::test {

class SimulatedUser {
public:
    SimulatedUser()
        : root(dir_.path()),
          profile(root / "Users" / "user"),
          appdata(profile / "AppData" / "Roaming"),
          localappdata(profile / "AppData" / "Local"),
          temp(localappdata / "Temp"),
          windows(root / "Windows") {
        for (const auto& folder : {appdata, temp, windows}) std::filesystem::create_directories(folder);
        env_.set("QRVN_SIM_ROOT", root.string());
        env_.set("USERPROFILE", profile.string());
        env_.set("APPDATA", appdata.string());
        env_.set("LOCALAPPDATA", localappdata.string());
        env_.set("TEMP", temp.string());
        env_.set("TMP", temp.string());
        env_.set("SystemRoot", windows.string());
        // The test's own temporary files (fixtures, captured output) stay on the host.
        env_.set("TMPDIR", host_temp_.string());
    }

    // The root folder of drive `letter` (D to Z), made when missing.
    std::filesystem::path drive(char letter) const {
        auto folder = root / "drives" / std::string(1, letter);
        std::filesystem::create_directories(folder);
        return folder;
    }

    ScopedEnv& env() { return env_; }

private:
    std::filesystem::path host_temp_ = std::filesystem::temp_directory_path();
    TempDir dir_;

public:
    const std::filesystem::path root, profile, appdata, localappdata, temp, windows;

private:
    ScopedEnv env_;
};

}  // namespace quorvane::test
