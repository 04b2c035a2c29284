#include <gtest/gtest.h>

#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/system_info.h"
#include "support/fresh_system_report.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/app_ribbon.h"
#include "ui/ui_test_app.h"

using namespace quorvane;
using nlohmann::json;

namespace {

AppRibbon::BatchReader fixed(json batch) {
    return [batch](const std::vector<std::string>& names) {
        EXPECT_EQ(names, (std::vector<std::string>{"os", "cpu", "ram"}));
        return batch;
    };
}

// A report object shaped like the system report: answers get_batch.
struct FakeReport {
    json batch;
    json get_batch(const std::vector<std::string>&) const { return batch; }
};

}  // namespace

TEST(AppRibbon, ShowsIdentityAndPlaceholderBeforeTheReport) {
    test::ui_app();
    AppRibbon ribbon;
    EXPECT_EQ(ribbon.objectName(), "AppRibbon");
    EXPECT_EQ(ribbon.height(), 60);
    EXPECT_EQ(ribbon.system_info_label()->text(), "Loading system info...");
    EXPECT_EQ(ribbon.system_info_label()->objectName(), "RibbonSystemInfo");
    EXPECT_FALSE(ribbon.system_info_label()->wordWrap());

    auto* name = ribbon.findChild<QLabel*>("RibbonAppName");
    auto* version = ribbon.findChild<QLabel*>("RibbonVersion");
    ASSERT_TRUE(name && version);
    EXPECT_EQ(name->text(), "Quorvane");
    EXPECT_TRUE(name->font().bold());
    EXPECT_EQ(name->font().pointSize(), 12);
    EXPECT_EQ(version->text(), "v1.0.0 (64-bit)");
    EXPECT_EQ(version->font().pointSize(), 9);

    bool icon_found = false;
    for (QLabel* label : ribbon.findChildren<QLabel*>()) {
        if (label->size() == QSize(48, 48) && !label->pixmap().isNull()) {
            icon_found = true;
        }
    }
    EXPECT_TRUE(icon_found) << "the 48-px product icon";
}

TEST(AppRibbon, SummaryLineFromTheReport) {
    test::ui_app();
    struct Case {
        const char* what;
        json batch;
        QString line;
    };
    const json os10 = {{"edition", "Windows 10 Home"}, {"arch", "64-bit"}};
    const Case cases[] = {
        {"typical",
         {{"os", os10}, {"cpu", {{"name", "X"}}}, {"ram", {{"total_gb", 7.9}}}},
         "Windows 10 Home (64-bit)  |  X  |  7.9 GB RAM"},
        {"whole total keeps one decimal",
         {{"os", os10}, {"cpu", {{"name", "X"}}}, {"ram", {{"total_gb", 16.0}}}},
         "Windows 10 Home (64-bit)  |  X  |  16.0 GB RAM"},
        {"two decimals",
         {{"os", os10}, {"cpu", {{"name", "X"}}}, {"ram", {{"total_gb", 15.89}}}},
         "Windows 10 Home (64-bit)  |  X  |  15.89 GB RAM"},
        {"cpu without name",
         {{"os", os10}, {"cpu", json::object()}, {"ram", {{"total_gb", 8.0}}}},
         "Windows 10 Home (64-bit)  |  Unknown CPU  |  8.0 GB RAM"},
        {"os without fields",
         {{"os", {{"error", "x"}}}, {"cpu", {{"name", "X"}}}, {"ram", {{"total_gb", 8.0}}}},
         " ()  |  X  |  8.0 GB RAM"},
        {"ram without total",
         {{"os", os10}, {"cpu", {{"name", "X"}}}, {"ram", json::object()}},
         "Windows 10 Home (64-bit)  |  X  |  0 GB RAM"},
        {"empty batch", json::object(), " ()  |  Unknown CPU  |  0 GB RAM"},
        {"markup stays text",
         {{"os", os10}, {"cpu", {{"name", "<b>X</b>"}}}, {"ram", {{"total_gb", 7.9}}}},
         "Windows 10 Home (64-bit)  |  <b>X</b>  |  7.9 GB RAM"},
    };
    for (const Case& c : cases) {
        AppRibbon ribbon;
        ribbon.update_system_info_display(fixed(c.batch));
        EXPECT_EQ(ribbon.system_info_label()->text(), c.line) << c.what;
        EXPECT_EQ(ribbon.get_system_info(), c.line) << c.what;
    }
    AppRibbon ribbon;
    EXPECT_EQ(ribbon.system_info_label()->textFormat(), Qt::PlainText);
}

TEST(AppRibbon, AnyReportObjectWithABatch) {
    test::ui_app();
    const FakeReport report{{{"os", {{"edition", "Windows 11 Pro"}, {"arch", "64-bit"}}},
                             {"cpu", {{"name", "Some CPU"}}},
                             {"ram", {{"total_gb", 15.89}}}}};
    AppRibbon ribbon;
    ribbon.update_system_info_display(&report);
    EXPECT_EQ(ribbon.system_info_label()->text(), "Windows 11 Pro (64-bit)  |  Some CPU  |  15.89 GB RAM");
}

TEST(AppRibbon, AReportThatCannotAnswerGivesTheUnreachableLine) {
    test::ui_app();
    AppRibbon ribbon;
    ribbon.update_system_info_display(
        [](const std::vector<std::string>&) -> json { throw std::runtime_error("report gone"); });
    EXPECT_EQ(ribbon.system_info_label()->text(), "System Info Unreachable: report gone");
}

// The real system report, read from an injected machine.
TEST(AppRibbon, SummaryLineFromTheSystemReport) {
    test::ui_app();
    test::TempDir root, bin;
    const auto put = [&](const std::string& absolute, const std::string& text) {
        const std::filesystem::path path = root.path() / absolute.substr(1);
        std::filesystem::create_directories(path.parent_path());
        test::write_file(path, text);
    };
    put("/proc/sys/kernel/ostype", "Linux\n");
    put("/proc/sys/kernel/hostname", "ribbon-pc\n");
    put("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    put("/proc/sys/kernel/version", "#1 SMP Debian\n");
    put("/proc/sys/kernel/arch", "x86_64\n");
    put("/proc/cpuinfo",
        "processor\t: 0\nmodel name\t: Ribbon CPU @ 3.00GHz\ncpu MHz\t\t: 3000.0\n"
        "physical id\t: 0\ncore id\t\t: 0\n\n");
    put("/proc/meminfo", "MemTotal:       16777216 kB\nMemFree:  1000 kB\nMemAvailable:    4194304 kB\n");
    put("/proc/mounts", "/dev/sda1 / ext4 rw,relatime 0 0\n");
    put("/etc/os-release", "NAME=\"Debian GNU/Linux\"\n");
    test::write_file(bin / "powershell", "#!/bin/sh\necho '{}'\n");
    std::filesystem::permissions(bin / "powershell", std::filesystem::perms::owner_all);
    const test::ScopedEnv env(
        {{"QRVN_HOST_ROOT", root.path().string()}, {"PATH", bin.path().string() + ":/usr/bin:/bin"}});
    const test::FreshSystemReport fresh;

    AppRibbon ribbon;
    ribbon.update_system_info_display(&SysInfoExtractor::instance());
    const QString line = ribbon.system_info_label()->text();
    EXPECT_TRUE(line.endsWith("(64-bit)  |  Ribbon CPU @ 3.00GHz  |  16.0 GB RAM")) << line.toStdString();
}
