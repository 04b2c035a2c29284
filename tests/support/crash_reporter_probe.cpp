// Stands in for the crash reporter: checks the launch token it was started
// with against $QRVN_PROBE_TOKEN_FOLDER, appends "verified=<true|false>" to
// $QRVN_PROBE_OUT, stays alive a moment and appends "ended".

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/app_state.h"
#include "platform/launch_auth.h"

int main() {
    const char* out = std::getenv("QRVN_PROBE_OUT");
    const char* folder = std::getenv("QRVN_PROBE_TOKEN_FOLDER");
    if (!out || !folder) return 2;
    const bool ok = quorvane::LaunchTokens(folder).verify(quorvane::AppConstants::CRASH_APP_TOKEN);
    std::ofstream(out, std::ios::app) << "verified=" << (ok ? "true" : "false") << "\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::ofstream(out, std::ios::app) << "ended\n";
    return 0;
}
