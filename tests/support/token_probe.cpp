// A companion for the launch-token tests:
//   token_probe <folder> <token file name> <report file>
// checks its token and writes "result=<true|false> env=<variable after the check>".
#include <cstdlib>
#include <fstream>

#include "platform/launch_auth.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const bool ok = quorvane::LaunchTokens(argv[1]).verify(argv[2]);
    const char* left = std::getenv("QRVN_LAUNCH_TOKEN");
    std::ofstream(argv[3]) << "result=" << (ok ? "true" : "false") << " env=" << (left ? left : "(unset)") << "\n";
    return 0;
}
