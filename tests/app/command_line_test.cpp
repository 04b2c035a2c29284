/*
 * Runs the command-line parser over a table of argument lists and compares the outcome, the scan
 * flag and the pending action with what each row expects. A separate test reads the text meant for
 * the user: the usage text and the message for a misused flag.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

struct Case {
    std::vector<std::string> args;
    CommandLine::Outcome outcome;
    bool auto_scan;
    std::optional<int> action;
};

class CommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, GivesOutcomeAndAction) {
    const Case& c = GetParam();
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.outcome, c.outcome);
    // Rows that expect Help or UsageError stop at the outcome, so the false and nullopt written in
    // them are never compared.
    if (c.outcome == CommandLine::Outcome::Run) {
        EXPECT_EQ(line.auto_scan, c.auto_scan);
        EXPECT_EQ(line.pending_action, c.action);
    }
}

using O = CommandLine::Outcome;
// The scan flag and the action are independent: --auto-scan with --settings gives true and 4. Help
// wins over an action given before it. A known flag with an equals sign is a usage error even when
// nothing follows the sign, while --unknown=1 is skipped. Rows are named by position, so a row
// inserted in the middle renames those after it: --settings --backup is case6.
INSTANTIATE_TEST_SUITE_P(
    Flags, CommandLineTable,
    ::testing::Values(Case{{}, O::Run, false, std::nullopt}, Case{{"--auto-scan"}, O::Run, true, std::nullopt},
                      Case{{"--backup"}, O::Run, false, 2}, Case{{"--check-updates"}, O::Run, false, 3},
                      Case{{"--settings"}, O::Run, false, 4}, Case{{"--scan-summary"}, O::Run, false, 6},
                      // the table's order decides, not the order given
                      Case{{"--settings", "--backup"}, O::Run, false, 2},
                      Case{{"--scan-summary", "--check-updates", "--settings"}, O::Run, false, 3},
                      Case{{"--auto-scan", "--settings"}, O::Run, true, 4},
                      // unknown arguments change nothing; abbreviations are not flags
                      Case{{"--frobnicate", "x", "--back", "-v"}, O::Run, false, std::nullopt},
                      Case{{"--unknown=1", "--settings"}, O::Run, false, 4},
                      Case{{"--help"}, O::Help, false, std::nullopt},
                      Case{{"--backup", "-h"}, O::Help, false, std::nullopt},
                      Case{{"--backup=now"}, O::UsageError, false, std::nullopt},
                      Case{{"--auto-scan="}, O::UsageError, false, std::nullopt},
                      Case{{"--settings", "--help=1"}, O::UsageError, false, std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& param) { return "case" + std::to_string(param.index); });

TEST(CommandLine, UsageNamesDescriptionAndEveryHelpText) {
    const std::string usage = command_line_usage();
    for (const char* part :
         {"Vantrelle", "Run scan automatically in background", "Open/trigger backup from tray menu",
          "Trigger update check from tray menu", "Open settings from tray menu", "--scan-summary", "-h, --help"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    // The error text has to name the flag that was misused.
    EXPECT_NE(parse_command_line({"--backup=x"}).text.find("--backup"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
