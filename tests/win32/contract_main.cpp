// The platform's contract cases (tests/platform/*_contract.cpp) over the Win32
// bodies, run under wine. Each case prints its name; the exit status is the
// number of failed checks. Arguments run only the cases whose
// "Facility.Name" contains one of them.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "../platform/contract.h"

int main(int argc, char** argv) {
    using namespace quorvane::contract;
    const std::vector<std::string> only(argv + 1, argv + argc);
    int ran = 0;
    for (const Case& c : cases()) {
        const std::string name = std::string(c.facility) + "." + c.name;
        if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& part) {
                return name.find(part) != std::string::npos;
            }))
            continue;
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        ++ran;
        try {
            c.run();
        } catch (const std::exception& e) {
            fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        } catch (...) {
            fail(__FILE__, __LINE__, "unknown exception");
        }
    }
    std::printf("%d cases, %d failed checks\n", ran, failures());
    return ran == 0 ? 1 : failures();
}
