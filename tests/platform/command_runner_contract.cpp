// The hidden command runner over each body, against a real child that reports
// what it was given.

#include <chrono>
#include <sstream>

#include "contract.h"
#include "platform/command_runner.h"

using namespace quorvane::contract;
using quorvane::CommandOptions;
using quorvane::CommandTimeout;
using quorvane::run_subprocess_cmd;

namespace {

std::string child() { return contract_helper("contract_child").string(); }

std::vector<std::string> decode_hex_lines(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string word;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2)
            word += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        words.push_back(word);
    }
    return words;
}

// Device ids, INF names and paths as the driver tools are given them, and
// every turn of the quoting rules: blanks, quotes, backslashes before a quote
// and at the end, empty words, shell signs that must stay plain text.
const std::vector<std::string> kHostileWords = {
    "PCI\\VEN_8086&DEV_1234&SUBSYS_00000000&REV_01",
    "USB\\VID_046D&PID_C52B\\5&2A0B2C3&0&2",
    "oem12.inf",
    "My Driver \"v2\".inf",
    "C:\\Program Files\\Quorvane\\Backup\\",
    "C:\\Drivers\\",
    "C:\\a b\\\\",
    "\"",
    "\\\"",
    "\\\\\"",
    "a\\\\b\\",
    "",
    " ",
    "tab\there",
    "\"quoted whole\"",
    "semi;colon & pipe | caret ^ percent %PATH% !bang! <in >out",
    "'single quotes'",
    "--option=value with space",
    "Grafik \xE2\x80\x93 Ger\xC3\xA4t \xC3\xBC",
    "line\nbreak",
};

}  // namespace

CONTRACT_CASE(CommandRunner, HostileArgumentsReachTheChildExactly) {
    ContractMachine machine;
    std::vector<std::string> command{child(), "args"};
    command.insert(command.end(), kHostileWords.begin(), kHostileWords.end());
    const auto result = run_subprocess_cmd(command, 60);
    CHECK_EQ(result.returncode, 0);
    CHECK_EQ(result.err, std::string());
    CHECK_EQ(decode_hex_lines(result.out), kHostileWords);
    CHECK_EQ(result.args, command);
}

// The program itself may sit in a folder with blanks.
CONTRACT_CASE(CommandRunner, AProgramInAFolderWithBlanksStarts) {
    ContractMachine machine;
    const fs::path folder = machine.scratch() / "Program Files (x86)" / "Quorvane";
    fs::create_directories(folder);
    const fs::path copy = folder / contract_helper("contract_child").filename();
    fs::copy_file(child(), copy);
    const auto result = run_subprocess_cmd({copy.string(), "args", "C:\\Windows\\INF\\"}, 60);
    CHECK_EQ(result.returncode, 0);
    CHECK_EQ(decode_hex_lines(result.out), std::vector<std::string>{"C:\\Windows\\INF\\"});
}

CONTRACT_CASE(CommandRunner, ExitCodeAndBothOutputsComeBackApart) {
    ContractMachine machine;
    const auto failed = run_subprocess_cmd({child(), "exit", "3", "problem\r\nsecond line\r"}, 60);
    CHECK_EQ(failed.returncode, 3);
    CHECK_EQ(failed.out, std::string("out\n"));
    CHECK_EQ(failed.err, std::string("problem\nsecond line\n"));
    // 3010: a restart is needed; Windows codes are 32 bits wide.
    CHECK_EQ(run_subprocess_cmd({child(), "exit", "3010", ""}, 60).returncode, 3010);
    CHECK_EQ(run_subprocess_cmd({child(), "exit", "0", ""}, 60).returncode, 0);
}

CONTRACT_CASE(CommandRunner, InputIsFedWhenGivenAndEmptyOtherwise) {
    ContractMachine machine;
    CommandOptions options;
    options.input = std::string(200000, 'x') + "\nlast line";
    const auto fed = run_subprocess_cmd({child(), "copy"}, 60, options);
    CHECK_EQ(fed.out, *options.input);
    const auto none = run_subprocess_cmd({child(), "copy"}, 60);
    CHECK_EQ(none.out, std::string());
    CHECK_EQ(none.returncode, 0);
}

CONTRACT_CASE(CommandRunner, EnvironmentAndWorkingFolderAreTheCallers) {
    ContractMachine machine;
    machine.set("QRVN_CONTRACT_VALUE", "from the caller");
    CHECK_EQ(run_subprocess_cmd({child(), "env", "QRVN_CONTRACT_VALUE"}, 60).out, std::string("from the caller"));
    CommandOptions options;
    options.environment = quorvane::current_environment();
    (*options.environment)["QRVN_CONTRACT_VALUE"] = "given = with blanks";
    CHECK_EQ(run_subprocess_cmd({child(), "env", "QRVN_CONTRACT_VALUE"}, 60, options).out,
             std::string("given = with blanks"));
    options.environment->erase("QRVN_CONTRACT_VALUE");
    CHECK_EQ(run_subprocess_cmd({child(), "env", "QRVN_CONTRACT_VALUE"}, 60, options).out, std::string("unset"));

    CommandOptions in_folder;
    in_folder.working_dir = machine.scratch().path().string();
    const auto where = run_subprocess_cmd({child(), "cwd"}, 60, in_folder);
    CHECK_EQ(fs::equivalent(fs::path(where.out), machine.scratch().path()), true);
}

CONTRACT_CASE(CommandRunner, OutputPastTheLimitIsCut) {
    ContractMachine machine;
    CommandOptions options;
    options.input = std::string(100000, 'y');
    options.max_output_bytes = 1000;
    const auto result = run_subprocess_cmd({child(), "copy"}, 60, options);
    CHECK_EQ(result.out, std::string(1000, 'y'));
    CHECK(result.truncated);
}

CONTRACT_CASE(CommandRunner, TimeOutEndsTheCommandAndThrows) {
    ContractMachine machine;
    const fs::path ready = machine.scratch() / "ready";
    const auto start = std::chrono::steady_clock::now();
    bool thrown = false;
    try {
        run_subprocess_cmd({child(), "wait", ready.string()}, 1);
    } catch (const CommandTimeout& e) {
        thrown = true;
        CHECK_EQ(e.timeout_seconds(), 1.0);
    }
    CHECK(thrown);
    CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(30));
    // Had it begun, it is gone once the runner returns.
    CHECK(!fs::exists(ready) || !process_running(std::stol(read_text(ready))));
}

// A time-out ends what the command started too. (The time-out leaves a busy
// machine the time to start both.)
CONTRACT_CASE(CommandRunner, TimeOutEndsWhatTheCommandStarted) {
    ContractMachine machine;
    const fs::path ready = machine.scratch() / "ready", inner = machine.scratch() / "inner";
    bool thrown = false;
    try {
        run_subprocess_cmd({child(), "nest", ready.string(), inner.string()}, 10);
    } catch (const CommandTimeout&) {
        thrown = true;
    }
    CHECK(thrown);
    REQUIRE(fs::exists(ready) && fs::exists(inner));
    CHECK(!process_running(std::stol(read_text(ready))));
    CHECK(wait_until([&] { return !process_running(std::stol(read_text(inner))); }));
}

CONTRACT_CASE(CommandRunner, AProgramThatCannotStartIsASystemError) {
    ContractMachine machine;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{(machine.scratch() / "missing-program").string()},
          std::vector<std::string>{"qrvn-no-such-program-anywhere"}, std::vector<std::string>{}}) {
        bool thrown = false;
        try {
            run_subprocess_cmd(command, 10);
        } catch (const std::system_error&) {
            thrown = true;
        }
        CHECK(thrown);
    }
}
