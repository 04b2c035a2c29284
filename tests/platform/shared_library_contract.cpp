// A library opened while the program runs, over each body.

#include <string>

#include "contract.h"
#include "platform/shared_library.h"

using namespace quorvane::contract;
using quorvane::platform::SharedLibrary;

namespace {

#ifdef _WIN32
constexpr const char* PRESENT = "kernel32.dll";
constexpr const char* FUNCTION = "GetCurrentProcessId";
using Function = unsigned long __stdcall();
unsigned long expected() { return ::GetCurrentProcessId(); }
#else
constexpr const char* PRESENT = "libc.so.6";
constexpr const char* FUNCTION = "getpid";
using Function = int();
unsigned long expected() { return static_cast<unsigned long>(::getpid()); }
#endif

}  // namespace

CONTRACT_CASE(SharedLibrary, OpensALibraryAndHandsOutItsFunctions) {
    const SharedLibrary library(PRESENT);
    REQUIRE(library.is_open());
    CHECK(library.error().empty());
    auto* function = reinterpret_cast<Function*>(library.symbol(FUNCTION));
    REQUIRE(function != nullptr);
    CHECK_EQ(static_cast<unsigned long>(function()), expected());
    CHECK(library.symbol("no_such_function_here") == nullptr);
}

CONTRACT_CASE(SharedLibrary, AMissingLibraryIsNotOpenAndSaysWhy) {
    const SharedLibrary missing("qrvn-missing-library-9");
    CHECK(!missing.is_open());
    CHECK(missing.error().find("qrvn-missing-library-9") != std::string::npos);
    CHECK(missing.symbol(FUNCTION) == nullptr);
}
