// The desktop of the end-to-end tests leaves nothing running, whether the case
// ends (a pass or a failed assertion) or its process dies without a word.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_session.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

int number_in(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec) ? std::atoi(read_file(file).c_str()) : 0;
}

// The X server that the keeper `keeper` started, or 0.
int x_server_of(int keeper) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        if (fs::read_symlink(entry.path() / "exe", ec) != "/usr/bin/Xvfb") continue;
        const std::string stat = read_file(entry.path() / "stat");
        const auto close = stat.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == keeper)
            return std::atoi(entry.path().filename().c_str());
    }
    return 0;
}

// A program that starts a companion as a program does (a new session, its
// parent gone) and then ends, as the main program leaves its tray behind.
std::vector<std::string> program(const TempDir& dir) {
    const std::string script = "echo $PPID > '" + (dir / "keeper").string() +
                               "'; setsid sh -c 'echo $$ > \"$0\"; exec sleep 600' '" + (dir / "companion").string() +
                               "' & exit 7";
    return {"/bin/sh", "-c", script};
}

TEST(DesktopSession, LeavesNothingRunningWhenTheCaseEndsOrItsProcessDies) {
    for (const bool dies : {false, true}) {
        SCOPED_TRACE(dies ? "the test process dies" : "the case ends");
        TempDir dir;
        int server = 0, companion = 0;
        const auto watch = [&] {
            return wait_for(
                [&] {
                    if (!server) server = x_server_of(number_in(dir / "keeper"));
                    companion = number_in(dir / "companion");
                    return server > 0 && companion > 0 && alive(companion);
                },
                120s);
        };
        if (dies) {
            // A process of its own holds the desktop and is killed.
            const pid_t holder = ::fork();
            ASSERT_GE(holder, 0);
            if (holder == 0) {
                DesktopSession session(program(dir), {}, dir / "exit-code");
                ::pause();
                ::_exit(0);
            }
            ASSERT_TRUE(watch());
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        } else {
            DesktopSession session(program(dir), {}, dir / "exit-code");
            ASSERT_TRUE(watch());
            EXPECT_TRUE(wait_for([&] { return fs::exists(dir / "exit-code"); }, 60s));
            EXPECT_EQ(read_file(dir / "exit-code"), "7\n");
        }
        EXPECT_TRUE(wait_for([&] { return !alive(companion); }, 60s)) << "the companion " << companion;
        EXPECT_TRUE(wait_for([&] { return !alive(server); }, 60s)) << "the X server " << server;
    }
}

}  // namespace
}  // namespace quorvane::test
