// Stands in for the crash reporter: checks the launch token it was started
// with against $QRVN_PROBE_TOKEN_FOLDER, appends "pid=<its id>" and
// "verified=<true|false>" to $QRVN_PROBE_OUT, stays alive until the file
// $QRVN_PROBE_OUT.release appears (a minute at most) and appends "ended".

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/app_state.h"
#include "platform/launch_auth.h"

int main() {
    const char* out = std::getenv("QRVN_PROBE_OUT");
    const char* folder = std::getenv("QRVN_PROBE_TOKEN_FOLDER");
    if (!out || !folder) return 2;
    const bool ok = quorvane::LaunchTokens(folder).verify(quorvane::AppConstants::CRASH_APP_TOKEN);
    // One write, so a reader never sees the pid without the verdict.
    std::ofstream(out, std::ios::app) << "pid=" << ::getpid() << "\nverified=" << (ok ? "true" : "false") << "\n";
    // Alive until the test says so, however slow the machine: a second crash
    // meanwhile must find this reporter still running.
    const std::string release = std::string(out) + ".release";
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(release) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(out, std::ios::app) << "ended\n";
    return 0;
}
