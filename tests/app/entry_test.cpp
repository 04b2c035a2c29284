// The entry's fatal start-up paths, on real processes of the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "installation.h"

namespace quorvane::test {
namespace {

// Runs the program from an installation folder and judges it from outside, by exit code, output
// and log text. The start-up failure tests remove or alter files before the run, so the program
// meets the damage as it starts. Exit code 1 marks a broken installation, 2 a bad command line and
// 0 a normal end.
void corrupt(const std::filesystem::path& file) {
    // Append mode keeps the existing bytes, so the file is still present and only its content
    // differs.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << "tampered";
}

TEST(Entry, MissingNotifierIsFatalAndNamedFirst) {
    Installation inst;
    std::filesystem::remove(inst.dir() / "notifier");
    corrupt(inst.dir() / "Mirkwell");  // both broken: the notifier's check comes first
    const auto result = inst.run({});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("Quorvane - Installation Corrupted"), std::string::npos);
    EXPECT_NE(result.err.find("Details: Critical component missing: Tray application"), std::string::npos);
    const auto log = inst.log_text();
    EXPECT_NE(log.find("[ERROR] Tray application executable not found: " + (inst.dir() / "notifier").string()),
              std::string::npos)
        << log;
    // The other companion is damaged too, so its absence here shows that the run stopped at the
    // first failure.
    EXPECT_EQ(log.find("Crash reporter"), std::string::npos);
}

TEST(Entry, TamperedCompanionsFailTheirSignatureCheck) {
    struct Case {
        const char* file;
        const char* name;
    };
    // Altering either the program or its .sig file must give the same failure, under the same
    // component name.
    for (const Case c : {Case{"Mirkwell", "Crash reporter"}, Case{"Mirkwell.sig", "Crash reporter"},
                         Case{"notifier", "Tray application"}}) {
        // A fresh installation per case keeps one case's damage from causing the next one's
        // failure.
        Installation inst;
        corrupt(inst.dir() / c.file);
        const auto result = inst.run({"--settings"});
        EXPECT_EQ(result.exit_code, 1) << c.file;
        EXPECT_NE(result.err.find(std::string("Details: Critical component integrity check failed: ") + c.name),
                  std::string::npos)
            << c.file;
        EXPECT_NE(
            inst.log_text().find(std::string("[CRITICAL] SECURITY ALERT: ") + c.name + " integrity check failed!"),
            std::string::npos)
            << c.file;
    }
}

TEST(Entry, HelpAndUsageErrorsEndBeforeAnyWindow) {
    Installation inst;
    const auto help = inst.run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Vantrelle"), std::string::npos);
    const auto bad = inst.run({"--backup=yes"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("--backup"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::test
