// The lock file that names its holder, over each body.

#include <fstream>
#include <sstream>

#include "contract.h"
#include "platform/process_lock.h"

using namespace quorvane::contract;
using quorvane::platform::ProcessLockFile;
using Outcome = ProcessLockFile::Outcome;

namespace {

std::string own_pid() {
#ifdef _WIN32
    return std::to_string(::GetCurrentProcessId());
#else
    return std::to_string(::getpid());
#endif
}

}  // namespace

CONTRACT_CASE(ProcessLock, OneHolderAtATimeAndReleaseRemovesTheFile) {
    ContractMachine machine;
    const fs::path path = machine.scratch() / "app.lock";
    ProcessLockFile first(path), second(path);
    CHECK_EQ(first.acquire(), Outcome::Held);
    CHECK_EQ(read_text(path), own_pid());
    CHECK_EQ(second.acquire(), Outcome::HeldByOther);
    CHECK(!second.held());
    CHECK_EQ(read_text(path), own_pid());
    first.release();
    CHECK(!fs::exists(path));
    first.release();
    CHECK_EQ(second.acquire(), Outcome::Held);
}

CONTRACT_CASE(ProcessLock, StaleFileIsTakenOverAndAFolderIsUnusable) {
    ContractMachine machine;
    const fs::path path = machine.scratch() / "app.lock";
    std::ofstream(path, std::ios::binary) << "999999 and more";
    ProcessLockFile lock(path);
    CHECK_EQ(lock.acquire(), Outcome::Held);
    CHECK_EQ(read_text(path), own_pid());

    const fs::path folder = machine.scratch() / "folder.lock";
    fs::create_directories(folder / "inside");
    ProcessLockFile blocked(folder);
    CHECK_EQ(blocked.acquire(), Outcome::Unusable);
    CHECK(fs::is_directory(folder / "inside"));
}
