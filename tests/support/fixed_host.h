#pragma once
// A host of fixed facts for the screenshot programs: the system report and the
// ribbon above every page read it (through QRVN_HOST_ROOT) instead of this
// machine's /proc and /etc, so a picture shows the same machine everywhere.
// Only the storage size still comes from the file system the folder lies on.

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace quorvane::test {

class FixedHost {
public:
    FixedHost() {
        put("/proc/sys/kernel/ostype", "Linux\n");
        put("/proc/sys/kernel/hostname", "overview-pc\n");
        put("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
        put("/proc/sys/kernel/version", "#1 SMP Debian\n");
        put("/proc/sys/kernel/arch", "x86_64\n");
        put("/proc/cpuinfo",
            "processor\t: 0\nmodel name\t: Overview CPU @ 3.00GHz\ncpu MHz\t\t: 3000.0\n"
            "physical id\t: 0\ncore id\t\t: 0\n\n");
        put("/proc/meminfo", "MemTotal:       16777216 kB\nMemFree:  1000 kB\nMemAvailable:    4194304 kB\n");
        put("/proc/mounts", "/dev/sda1 / ext4 rw,relatime 0 0\n");
        put("/etc/os-release", "NAME=\"Debian GNU/Linux\"\n");
    }

    std::string root() const { return dir_.path().string(); }
    // The environment entry that points a program at this host.
    std::map<std::string, std::string> env() const { return {{"QRVN_HOST_ROOT", root()}}; }

private:
    void put(const std::string& absolute, const std::string& text) {
        const std::filesystem::path path = dir_.path() / absolute.substr(1);
        std::filesystem::create_directories(path.parent_path());
        write_file(path, text);
    }

    TempDir dir_;
};

}  // namespace quorvane::test
