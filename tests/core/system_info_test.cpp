#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "core/sys_info_worker.h"
#include "core/system_info.h"
#include "support/core_app.h"
#include "support/fresh_system_report.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

// A PC on disk: /proc, /sys and /etc under a host root, and a powershell on PATH.
class InjectedPc : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("QRVN_HOST_ROOT", root.path().string());
        env.set("PATH", bin.path().string() + ":/usr/bin:/bin");
        put("/proc/sys/kernel/ostype", "Linux\n");
        put("/proc/sys/kernel/hostname", "bench-pc\n");
        put("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
        put("/proc/sys/kernel/version", "#1 SMP Debian\n");
        put("/proc/sys/kernel/arch", "x86_64\n");
        put("/proc/cpuinfo",
            "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\ncpu MHz\t\t: 3000.125\n"
            "physical id\t: 0\ncore id\t\t: 0\n\n"
            "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\n\n"
            "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\n");
        put("/proc/meminfo", "MemTotal:       16777216 kB\nMemFree:  1000 kB\nMemAvailable:    4194304 kB\n");
        fs::create_directories(root / "data");
        put("/proc/mounts",
            "sysfs /sys sysfs rw 0 0\n/dev/sda1 / ext4 rw,relatime 0 0\n/dev/sdb1 /data xfs rw 0 0\n"
            "/dev/sr0 /media/cd iso9660 ro,cdrom 0 0\n/dev/sdc1 /gone ext4 rw 0 0\n");
        put("/sys/block/sda/queue/rotational", "1\n");
        put("/sys/block/sda/device/model", "WDC WD10EZEX\n");
        fs::create_directories(root / "sys/block/sda/sda1");
        put("/sys/block/sdb/queue/rotational", "0\n");
        put("/sys/block/sdb/device/model", "Samsung 860\n");
        fs::create_directories(root / "sys/block/sdb/sdb1");
        put("/sys/class/dmi/id/board_vendor", "ASUSTeK COMPUTER INC.\n");
        put("/sys/class/dmi/id/board_name", " PRIME B360M-A \n");
        put("/sys/class/dmi/id/product_name", "System Product Name\n");
        put("/sys/class/drm/card0/device/vendor", "0x10de\n");
        put("/sys/class/drm/card0/device/device", "0x2484\n");
        put("/sys/class/drm/card0/device/mem_info_vram_total", "4294967295\n");
        put("/sys/class/drm/card1/device/label", "Second adapter\n");
        put("/sys/class/drm/card1/device/mem_info_vram_total", "0\n");
        fs::create_directories(root / "sys/class/drm/card0-HDMI-A-1");
        put("/etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        powershell("echo '{\"Manufacturer\": \" ASUS \", \"Model\": \"\"}'");
    }
    void put(const std::string& absolute, const std::string& text) {
        const fs::path path = root.path() / absolute.substr(1);
        fs::create_directories(path.parent_path());
        write_file(path, text);
    }
    void powershell(const std::string& body) {
        write_file(bin / "powershell", "#!/bin/sh\n" + body + "\n");
        fs::permissions(bin / "powershell", fs::perms::owner_all);
    }
    TempDir root, bin;
    ScopedEnv env;
    FreshSystemReport fresh;
};

}  // namespace

TEST_F(InjectedPc, ReportHoldsEverySectionInOrder) {
    LogCapture log;
    const SysReport r = build_system_report();
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "os_information", "processor", "ram", "disks", "motherboard",
                                              "gpu", "system"}));

    EXPECT_EQ(r["host"]["hostname"], "bench-pc");
    const auto& os = r["os_information"];
    EXPECT_EQ(os["os"], "Linux");
    EXPECT_EQ(os["edition"], "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(os["release"], "6.1.0-18-amd64");
    EXPECT_EQ(os["arch"], "64-bit");
    EXPECT_EQ(os["archX"], "x64");

    EXPECT_EQ(r["processor"]["name"], "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
    EXPECT_EQ(r["processor"]["physical_cores"], 2);
    EXPECT_EQ(r["processor"]["total_cores"], 3);
    EXPECT_DOUBLE_EQ(r["processor"]["current_frequency_mhz"].get<double>(), 3000.125);

    EXPECT_DOUBLE_EQ(r["ram"]["total_gb"].get<double>(), 16.0);
    EXPECT_DOUBLE_EQ(r["ram"]["available_gb"].get<double>(), 4.0);
    EXPECT_DOUBLE_EQ(r["ram"]["used_percent"].get<double>(), 75.0);
    EXPECT_EQ(r["ram"]["type"], "DDR");

    // The optical drive is not listed; the volume that cannot be measured is skipped and logged.
    ASSERT_EQ(r["disks"].size(), 2u) << r["disks"].dump();
    EXPECT_EQ(r["disks"][0]["mountpoint"], "/");
    EXPECT_EQ(r["disks"][0]["disk_type"], "HDD");
    EXPECT_EQ(r["disks"][1]["device"], "/dev/sdb1");
    EXPECT_EQ(r["disks"][1]["disk_type"], "SSD");
    EXPECT_GT(r["disks"][0]["total_gb"].get<double>(), 0.0);
    EXPECT_EQ(log.count("[warning] System report: skipped volume /gone:"), 1) << log.text();

    EXPECT_EQ(r["motherboard"], SysReport({{"manufacturer", "ASUSTeK COMPUTER INC."},
                                           {"product", "PRIME B360M-A"},
                                           {"model", "System Product Name"},
                                           {"serial_number", "Unknown"}}));
    ASSERT_EQ(r["gpu"].size(), 2u);
    EXPECT_EQ(r["gpu"][0]["name"], "NVIDIA display adapter [10DE:2484]");
    EXPECT_DOUBLE_EQ(r["gpu"][0]["vram_gb"].get<double>(), 4.0);  // one byte short of 4 GB
    EXPECT_EQ(r["gpu"][0]["driver_version"], "Unknown");
    EXPECT_TRUE(r["gpu"][0]["video_architecture"].is_null());
    EXPECT_EQ(r["gpu"][1]["name"], "Second adapter");
    EXPECT_EQ(r["gpu"][1]["vram_gb"], "Unknown/Dynamic");

    EXPECT_EQ(r["system"], SysReport({{"manufacturer", "ASUS"}, {"model", "Unknown"}}));
}

TEST_F(InjectedPc, WithoutManagementClassesSectionsFallBack) {
    fs::remove_all(root / "sys");
    const SysReport r = build_system_report();
    EXPECT_EQ(r["os_information"]["edition"], "Linux 6.1.0-18-amd64");
    EXPECT_EQ(r["processor"]["name"], "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
    EXPECT_EQ(r["disks"][0]["disk_type"], "Unknown");
    EXPECT_EQ(r["motherboard"], SysReport({{"error", "Motherboard extraction requires Windows OS"}}));
    EXPECT_EQ(r["gpu"], SysReport::array({{{"error", "GPU extraction via WMI requires Windows OS"}}}));
}

TEST_F(InjectedPc, MakerAndModelFallBackOnBadCommandOutput) {
    const std::vector<std::string> bodies = {"true", "echo '[1, 2]'", "echo 'not json'", "exit 1",
                                             "echo '{\"Manufacturer\": null}'"};
    for (const auto& body : bodies) {
        powershell(body);
        EXPECT_EQ(build_system_report()["system"], SysReport({{"manufacturer", "Generic"}, {"model", "Unknown"}}))
            << body;
    }
    fs::remove(bin / "powershell");
    EXPECT_EQ(build_system_report()["system"]["manufacturer"], "Generic");
}

TEST_F(InjectedPc, MissingCoreFactsFailTheCollection) {
    for (const char* file : {"proc/meminfo", "proc/cpuinfo", "proc/mounts"}) {
        const auto saved = read_file(root / file);
        fs::remove(root / file);
        EXPECT_THROW(build_system_report(), std::exception) << file;
        write_file(root / file, saved);
    }
    put("/proc/cpuinfo", std::string("\xff\xfe binary \0\0 junk", 18));
    EXPECT_THROW(build_system_report(), std::exception);
}

namespace {

SysInfoExtractor* run_worker(bool& on_receiver_thread) {
    QCoreApplication& app = test::core_app();
    SysInfoWorker worker;
    SysInfoExtractor* got = reinterpret_cast<SysInfoExtractor*>(1);
    QEventLoop loop;
    QObject::connect(&worker, &SysInfoWorker::finished, &loop, [&](SysInfoExtractor* e) {
        got = e;
        on_receiver_thread = QThread::currentThread() == app.thread();
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    worker.start();
    loop.exec();
    worker.wait();
    return got;
}

}  // namespace

TEST_F(InjectedPc, WorkerReportsFailureAsNullOnStandardOutput) {
    fs::remove(root / "proc/meminfo");
    bool on_receiver = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_worker(on_receiver), nullptr);
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("[Error] Failed to initialize SysInfoExtractor in background: "),
        std::string::npos);
}

TEST_F(InjectedPc, ExtractorRetriesAfterFailureThenKeepsOneReport) {
    const auto meminfo = read_file(root / "proc/meminfo");
    fs::remove(root / "proc/meminfo");
    EXPECT_THROW(SysInfoExtractor::instance(), std::exception);
    write_file(root / "proc/meminfo", meminfo);
    SysInfoExtractor& first = SysInfoExtractor::instance();
    put("/proc/sys/kernel/hostname", "renamed\n");
    SysInfoExtractor& second = SysInfoExtractor::instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.get("hostname")["hostname"], "bench-pc");  // not collected again
    second.refresh_data();
    EXPECT_EQ(second.get("hostname")["hostname"], "renamed");
}

TEST_F(InjectedPc, WorkerHandsOverTheInstance) {
    bool on_receiver = false;
    EXPECT_EQ(run_worker(on_receiver), &SysInfoExtractor::instance());
    EXPECT_TRUE(on_receiver);
}

TEST_F(InjectedPc, RequestsGoThroughTheAliasTable) {
    const SysInfoExtractor& ex = SysInfoExtractor::instance();
    EXPECT_EQ(ex.get("CPU"), ex.get("processor"));
    EXPECT_EQ(ex.get("Disk"), ex.get("disks"));
    try {
        ex.get("host");
        FAIL() << "section keys are no requests";
    } catch (const InvalidComponentRequest& e) {
        EXPECT_STREQ(e.what(), "Invalid component request: 'host'.");
    }
    const SysReport batch = ex.get_batch({"OS", "Bogus", "os"});
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch["os"], ex.get("os"));
    EXPECT_EQ(batch["bogus"], SysReport({{"error", "Invalid component request: 'Bogus'."}}));

    const SysReport full = ex.get_full_report();
    std::vector<std::string> keys;
    for (const auto& [k, v] : full.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Host", "OS_Information", "Processor", "RAM", "Disks", "Motherboard",
                                              "GPU", "System"}));
    EXPECT_EQ(full["GPU"], ex.get("gpus"));
}

TEST(DiskType, FirstMatchingWordDecides) {
    struct Case {
        std::string media, model, caption, type;
    };
    const std::vector<Case> cases = {
        {"Fixed hard disk media", "ST1000DM010", "ST1000DM010", "HDD"},
        {"Fixed hard disk media", "Samsung SSD 970", "", "SSD"},
        {"External hard disk media", "Portable", "USB Device", "HDD"},  // "hard" comes before "usb"
        {"Removable Media", "SanDisk", "SanDisk USB Device", "External Drive"},
        {"", "", "", "HDD"},
        {"Solid state disk", "", "", "SSD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_disk_type(c.media, c.model, c.caption), c.type) << c.media << "/" << c.model;
}
