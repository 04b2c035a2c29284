// The named mutex of the single-instance check, over each body.

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "contract.h"
#include "platform/named_mutex.h"
#include "platform/process_start.h"

using namespace quorvane::contract;
using quorvane::platform::NamedMutex;

namespace {

std::string instance_name() { return "Global\\" + unique_name("Quorvane_SingleInstance"); }

bool free_now(const std::string& name) { return !NamedMutex(name).already_exists(); }

void start_holder(const std::string& name, const fs::path& ready, const fs::path& release) {
    quorvane::StartRequest request;
    request.argv = {contract_helper("contract_child").string(), "hold-mutex", name, ready.string(), release.string()};
    quorvane::start_detached(request);
}

}  // namespace

CONTRACT_CASE(NamedMutex, TheFirstHolderWinsAndTheNameIsFreeOnceItGoes) {
    ContractMachine machine;
    const std::string name = instance_name();
    auto first = std::make_unique<NamedMutex>(name);
    CHECK(!first->already_exists());
    {
        const NamedMutex second(name);
        CHECK(second.already_exists());
        first.reset();
        // The second holds nothing: the name is free although it is still open.
        const NamedMutex third(name);
        CHECK(!third.already_exists());
    }
    CHECK(free_now(name));
    CHECK(free_now(instance_name()));
}

CONTRACT_CASE(NamedMutex, AnotherProcessHoldsItUntilItEnds) {
    ContractMachine machine;
    const std::string name = instance_name();
    const fs::path ready = machine.scratch() / "ready", release = machine.scratch() / "release";
    start_holder(name, ready, release);
    REQUIRE(wait_until([&] { return fs::exists(ready); }));
    CHECK_EQ(read_text(ready), std::string("owned"));
    CHECK(NamedMutex(name).already_exists());
    std::ofstream(release) << "go";
    CHECK(wait_until([&] { return free_now(name); }));
}

CONTRACT_CASE(NamedMutex, AProcessStartedSecondFindsItTaken) {
    ContractMachine machine;
    const std::string name = instance_name();
    const NamedMutex held(name);
    REQUIRE(!held.already_exists());
    const fs::path ready = machine.scratch() / "ready", release = machine.scratch() / "release";
    std::ofstream(release) << "go";
    start_holder(name, ready, release);
    REQUIRE(wait_until([&] { return fs::exists(ready); }));
    CHECK_EQ(read_text(ready), std::string("exists"));
}
