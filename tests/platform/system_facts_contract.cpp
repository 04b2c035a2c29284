// The facts of the system report and the machine identity, and System
// Restore, over each body. The machine differs between the bodies, so these
// cases hold the shape of each answer, not its values.

#include <cctype>

#include "contract.h"
#include "platform/command_runner.h"
#include "platform/hardware_facts.h"
#include "platform/system_facts.h"
#include "platform/system_restore.h"

using namespace quorvane::contract;
using namespace quorvane::platform;

namespace {

bool trimmed(const std::string& text) {
    return text.empty() || (!std::isspace(static_cast<unsigned char>(text.front())) &&
                            !std::isspace(static_cast<unsigned char>(text.back())));
}

}  // namespace

CONTRACT_CASE(SystemFacts, TheSystemAndItsIdentifiersAreNamed) {
    ContractMachine machine;
    const auto os = os_facts();
    for (const auto* field : {&os.system, &os.node, &os.release, &os.version, &os.machine}) CHECK(!field->empty());
    const std::string cpu = read_processor_id();
    CHECK_EQ(cpu.size(), std::size_t{16});
    CHECK(cpu.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    CHECK(!read_machine_id().empty());
    CHECK(trimmed(read_machine_id()));
    CHECK(trimmed(read_dmi_field("product_uuid")));
    CHECK_EQ(read_dmi_field("no_such_field"), std::string());
}

CONTRACT_CASE(HardwareFacts, ProcessorMemoryAndVolumesAreReported) {
    ContractMachine machine;
    const auto cpu = cpu_facts();
    CHECK(cpu.logical_cores >= 1);
    CHECK(!cpu.physical_cores || (*cpu.physical_cores >= 1 && *cpu.physical_cores <= cpu.logical_cores));
    CHECK(!cpu.current_mhz || *cpu.current_mhz > 0);
    CHECK(!cpu.description.empty());
    const auto memory = memory_facts();
    CHECK(memory.total_bytes > 0);
    CHECK(memory.available_bytes <= memory.total_bytes);
    const auto volumes = mounted_volumes();
    REQUIRE(!volumes.empty());
    for (const auto& volume : volumes) {
        CHECK(!volume.mountpoint.empty());
        const auto usage = volume_usage(volume);
        CHECK(usage.total > 0);
        CHECK(usage.used <= usage.total);
        CHECK(usage.percent >= 0 && usage.percent <= 100);
    }
}

CONTRACT_CASE(HardwareFacts, TheManagementClassesAnswer) {
    ContractMachine machine;
    const auto classes = ManagementClasses::open();
    REQUIRE(classes.has_value());
    CHECK(!classes->os_caption().empty());
    CHECK(trimmed(classes->os_caption()));
    CHECK(!classes->processor_name().empty());
    const auto code = classes->memory_type_code();
    CHECK(!code || *code > 0);
    const auto board = classes->base_board();
    CHECK(trimmed(board.manufacturer) && trimmed(board.product) && trimmed(board.serial_number));
    const auto system = classes->computer_system();
    CHECK(trimmed(system.manufacturer) && trimmed(system.model));
    for (const auto& drive : classes->disk_drives()) CHECK(trimmed(drive.model));
    for (const auto& video : classes->video_controllers()) CHECK(!video.name || trimmed(*video.name));
}

CONTRACT_CASE(SystemRestore, ThePointsAreListedInTheServicesForm) {
    ContractMachine machine;
    const auto query = query_system_restore_points();
    CHECK(query.ok);
    CHECK_EQ(query.error, std::string());
    for (const auto& point : query.instances) {
        CHECK(point.SequenceNumber >= 0);
        CHECK(point.CreationTime.empty() || point.CreationTime.size() == 25);
    }
}

CONTRACT_CASE(SystemRestore, RemovingAPointThatDoesNotExistFails) {
    ContractMachine machine;
    if (under_wine()) SKIP_CASE("wine's srclient.dll does not implement SRRemoveRestorePoint");
    const auto removal = remove_restore_point(987654321);
    CHECK(removal.library_found);
    CHECK(removal.code != 0);
}

// The driver inventory is read through PowerShell and its CIM cmdlets. A
// system without them either cannot start the command or answers no rows and
// a failure (wine's stand-in program), and the scan reports that.
CONTRACT_CASE(SystemFacts, AMissingPowerShellGivesNoInventory) {
    ContractMachine machine;
    if (!under_wine() && quorvane::find_program("powershell", quorvane::current_environment()))
        SKIP_CASE("this system has a PowerShell");
    try {
        const auto result = quorvane::run_subprocess_cmd(
            {"powershell", "-NoProfile", "-Command", "Get-CimInstance Win32_PnPSignedDriver | ConvertTo-Json"}, 60);
        CHECK(result.returncode != 0 || result.out.find('{') == std::string::npos);
    } catch (const std::system_error&) {
        CHECK(true);
    }
}
