/*
 * Runs real programs through run_subprocess_cmd and checks the exit status, both output streams,
 * the log text and the exceptions. Most tests hand over a small sh script whose outcome is known
 * beforehand, with a time-out in seconds and sometimes a CommandOptions, and compare the result.
 * Where logging matters, a LogCapture is created before the command so that it holds the lines
 * being counted. The helpers that decode output and split or join command lines are also called
 * directly. Liveness is read from /proc, so the suite needs Linux.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/command_runner.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The program name stands in parentheses and may itself hold spaces or a ')', so the search runs
// from the end of the line. In "1234 (sleep) S 1" the last ')' is at index 11 and the state letter
// at 13. A missing entry and a zombie (Z) both count as ended, because a killed orphan can stay a
// zombie until its new parent collects it.
bool process_alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

TEST(CommandRunner, NonZeroExitIsReturnedAndLoggedOnce) {
    LogCapture log;
    const auto r = run_subprocess_cmd({"sh", "-c", "echo out; echo problem >&2; exit 3"});
    EXPECT_EQ(r.returncode, 3);
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "problem\n");
    EXPECT_EQ((std::vector<std::string>{"sh", "-c", "echo out; echo problem >&2; exit 3"}), r.args);
    EXPECT_EQ(log.count("cmd failed rc=3 stderr=problem\n"), 1) << log.text();

    const auto ok = run_subprocess_cmd({"true"});
    EXPECT_EQ(ok.returncode, 0);
    // Still the one line from the first command: a zero exit adds none.
    EXPECT_EQ(log.count("cmd failed"), 1);
}

// A tool may leave its whole Windows exit code in the file the runner names;
// it counts only when its low byte is the status the process really ended with.
TEST(CommandRunner, WideExitCodesComeFromTheNamedFile) {
    // 3010 is 11 * 256 + 194, so it agrees with exit 194 and wins; 259 is 256 + 3 and agrees with
    // exit 3. With exit 5 the low byte 194 does not match, and "junk" is no number, so the plain
    // status stands.
    const struct {
        const char* script;
        int expected;
    } cases[] = {
        {"printf 3010 > \"$QRVN_WIN_EXIT_CODE_FILE\"; exit 194", 3010},
        {"printf 259 > \"$QRVN_WIN_EXIT_CODE_FILE\"; exit 3", 259},
        {"printf 3010 > \"$QRVN_WIN_EXIT_CODE_FILE\"; exit 5", 5},
        {"printf junk > \"$QRVN_WIN_EXIT_CODE_FILE\"; exit 194", 194},
        {"exit 194", 194},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_subprocess_cmd({"sh", "-c", c.script}).returncode, c.expected) << c.script;
}

TEST(CommandRunner, TimeoutEndsTheWholeGroupLogsAndThrows) {
    TempDir dir;
    LogCapture log;
    const auto pid_file = dir / "grandchild";
    const auto started = std::chrono::steady_clock::now();
    // The shell starts sleep in the background and records its pid before waiting. Ending only the
    // shell would leave that sleep running.
    EXPECT_THROW(run_subprocess_cmd({"sh", "-c", "sleep 30 & echo $! > '" + pid_file.string() + "'; wait"}, 1),
                 CommandTimeout);
    // Far below the 30 seconds of the sleep, so a runner that waited for it to finish would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(log.count("[error] PowerShell timed out after 1s: sh -c \"sleep 30 &"), 1) << log.text();
    const int grandchild = std::stoi(read_file(pid_file));
    // A killed process may take a moment to disappear; this allows up to 50 * 20 ms, one second.
    for (int i = 0; i < 50 && process_alive(grandchild); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(process_alive(grandchild));
}

// Both pipes reach their end at once while the process lives on, so end of output must not be
// taken for end of process.
TEST(CommandRunner, TimeoutHoldsForACommandThatClosedItsOutputs) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(run_subprocess_cmd({"sh", "-c", "exec >&- 2>&-; sleep 30"}, 1), CommandTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // Without a time-out the runner still waits for the end and reports it.
    EXPECT_EQ(run_subprocess_cmd({"sh", "-c", "exec >&- 2>&-; sleep 0.2; exit 4"}, 0).returncode, 4);
    // Here a limit is set but not reached: the exit after 0.2 seconds must give the status, not a
    // CommandTimeout.
    EXPECT_EQ(run_subprocess_cmd({"sh", "-c", "exec >&- 2>&-; sleep 0.2; exit 5"}, 5).returncode, 5);
}

TEST(CommandRunner, TimeoutLogKeepsTheLast200Characters) {
    LogCapture log;
    // As the argument after the script this becomes $0, so it lengthens the logged command without
    // changing what runs. Of its 250 characters substr(50) leaves 200, and the ": " in front of
    // them proves that no more were kept.
    const std::string tail(250, 'x');
    EXPECT_THROW(run_subprocess_cmd({"sh", "-c", "sleep 5", tail}, 0.2), CommandTimeout);
    EXPECT_NE(log.text().find("timed out after 0.2s: " + tail.substr(50) + "\n"), std::string::npos) << log.text();
}

TEST(CommandRunner, OutputIsUtf8WithReplacementAndNewlineLineEnds) {
    // The doubled backslashes leave the octal escapes for printf to turn into bytes. 303 251 is a
    // valid é, 377 can never occur in UTF-8, and both \r\n and a lone \r must come back as \n.
    const auto r = run_subprocess_cmd({"printf", "caf\\303\\251 \\377\\r\\nab\\rc\\r\\n"});
    EXPECT_EQ(r.out, "caf\xC3\xA9 \xEF\xBF\xBD\nab\nc\n");
    CommandOptions raw;
    raw.decode_utf8 = false;
    // Without decoding the invalid byte stays as it is, but line ends are still converted.
    EXPECT_EQ(run_subprocess_cmd({"printf", "\\377\\r\\n"}, 120, raw).out, "\xFF\n");
}

TEST(CommandRunner, DecodesInvalidSequencesOneReplacementEach) {
    // Bytes that begin a valid sequence share one replacement, as E2 82 before the x. Bytes that
    // cannot continue one get their own: ED may not be followed by A0, so ED, A0 and 80 give
    // three.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xC3", "\xEF\xBF\xBD"},                                  // cut short at the end
        {"\xE2\x82x", "\xEF\xBF\xBDx"},                            // broken three-byte sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // emoji stays
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(decode_utf8_replacing(in), want) << in;
}

TEST(CommandRunner, HugeOrBinaryOutputIsCappedWithoutHanging) {
    CommandOptions small;
    small.max_output_bytes = 1 << 20;
    const auto r = run_subprocess_cmd({"head", "-c", "20000000", "/dev/urandom"}, 60, small);
    // Status 0 shows that head could write all 20 MB: the runner has to keep draining the pipe
    // past the cap, or head would block or die of a broken pipe.
    EXPECT_EQ(r.returncode, 0);
    EXPECT_TRUE(r.truncated);
    EXPECT_GE(r.out.size(), 1u << 20);  // replacement characters may widen the bytes kept
    EXPECT_FALSE(run_subprocess_cmd({"echo", "short"}).truncated);
}

TEST(CommandRunner, InputIsTheNullDeviceUnlessGiven) {
    EXPECT_EQ(run_subprocess_cmd({"cat"}, 5).out, "");
    CommandOptions fed;
    fed.input = "line one\nline two\n";
    EXPECT_EQ(run_subprocess_cmd({"cat"}, 5, fed).out, "line one\nline two\n");
    // More than a pipe holds by default, so the write cannot complete once "true" has exited. The
    // broken pipe must neither end the test process nor hide the status.
    fed.input = std::string(1 << 20, 'y');
    EXPECT_EQ(run_subprocess_cmd({"true"}, 5, fed).returncode, 0);  // a reader that never reads
}

TEST(CommandRunner, UsesTheGivenEnvironmentAndFolder) {
    TempDir dir;
    CommandOptions opts;
    // Replaces the inherited environment instead of adding to it: HOME is unset in the shell,
    // which leaves "this " with its trailing space.
    opts.environment = Environment{{"PATH", "/usr/bin:/bin"}, {"ONLY", "this"}};
    opts.working_dir = dir.path().string();
    const auto r = run_subprocess_cmd({"sh", "-c", "echo \"$ONLY $HOME\"; pwd"}, 5, opts);
    EXPECT_EQ(r.out, "this \n" + dir.path().string() + "\n");
}

TEST(CommandRunner, ProgramThatCannotStartThrowsWithoutLogging) {
    LogCapture log;
    TempDir dir;
    write_file(dir / "not-executable", "#!/bin/sh\n");
    EXPECT_THROW(run_subprocess_cmd({"no-such-program-qrvn"}), std::system_error);
    EXPECT_THROW(run_subprocess_cmd({(dir / "not-executable").string()}), std::system_error);
    // The type is spelled out because a bare {} could also mean the overload that takes a single
    // text.
    EXPECT_THROW(run_subprocess_cmd(std::vector<std::string>{}), std::system_error);
    EXPECT_EQ(log.text(), "");
}

TEST(CommandRunner, SingleTextIsSplitByShellRules) {
    // printf repeats its format for each argument, so every word ends in a bar and the three bars
    // show three words.
    EXPECT_EQ(run_subprocess_cmd(std::string("printf '%s|' 'a b' \"c d\" e\\ f")).out, "a b|c d|e f|");
    EXPECT_EQ(run_subprocess_cmd(std::string("true")).returncode, 0);
    // Inside double quotes the backslash escapes a quote but stays in front of n, and '' yields
    // one empty word rather than none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> words = {
        {"a  b", {"a", "b"}},
        {"'x y'z", {"x yz"}},
        {R"("a \"q\" \n")", {R"(a "q" \n)"}},
        {"''", {""}},
    };
    for (const auto& [text, want] : words) EXPECT_EQ(split_command_words(text), want) << text;
    EXPECT_THROW(split_command_words("'open"), std::invalid_argument);
}

TEST(CommandRunner, JoinsArgumentsAsAWindowsCommandLine) {
    EXPECT_EQ(join_command_line({"pnputil", "/add-driver", "C:\\Drivers\\My Pkg\\x.inf", "say \"hi\"", "", "end\\"}),
              "pnputil /add-driver \"C:\\Drivers\\My Pkg\\x.inf\" \"say \\\"hi\\\"\" \"\" end\\");
}
