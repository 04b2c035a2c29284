#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/host_root.h"
#include "platform/system_facts.h"
#include "support/temp_dir.h"

using namespace quorvane::platform;
using quorvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

class InjectedHost : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("QRVN_HOST_ROOT", root.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("QRVN_HOST_ROOT"); }
    void put(const std::string& absolute, const std::string& text) {
        const fs::path path = root.path() / absolute.substr(1);
        fs::create_directories(path.parent_path());
        quorvane::test::write_file(path, text);
    }
    TempDir root;
};

const char* kIntelCpuinfo =
    "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n"
    "flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat pse36 clflush dts acpi mmx "
    "fxsr sse sse2 ss ht tm pbe syscall nx lm\n\nprocessor\t: 1\ncpu family\t: 99\nmodel\t\t: 1\nstepping\t: 1\n";

}  // namespace

TEST_F(InjectedHost, ReadsIdsFromTheInjectedMachine) {
    put("/etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    put("/sys/class/dmi/id/product_uuid", "  4c4c4544-0042-3510-8052-b4c04f565931 \n");
    EXPECT_EQ(read_machine_id(), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(read_dmi_field("product_uuid"), "4c4c4544-0042-3510-8052-b4c04f565931");
}

// The processor id feeds the store's key: a kernel that lists other flags (or
// none) must not change it.
TEST_F(InjectedHost, TheProcessorIdComesFromTheProcessorNotTheKernelsFlagList) {
    const std::string id = read_processor_id();
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_EQ(id.size(), 16u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
#endif
    for (const std::string& cpuinfo : {std::string(kIntelCpuinfo), std::string("processor\t: 0\nflags\t: fpu\n"),
                                       std::string("\x01\xff garbage : : \n\0\0", 18)}) {
        put("/proc/cpuinfo", cpuinfo);
        EXPECT_EQ(read_processor_id(), id);
    }
    fs::remove(root / "proc/cpuinfo");
    EXPECT_EQ(read_processor_id(), id);
}

TEST_F(InjectedHost, MissingUnreadableOrOddEntriesGiveEmptyTexts) {
    EXPECT_EQ(read_machine_id(), "");
    fs::create_directories(root / "sys/class/dmi/id/board_serial");  // a folder, not a file
    EXPECT_EQ(read_dmi_field("board_serial"), "");
    put("/sys/class/dmi/id/product_serial", "secret");
    ::chmod((root / "sys/class/dmi/id/product_serial").c_str(), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(read_dmi_field("product_serial"), "");
    }
    EXPECT_EQ(read_dmi_field("../../../../etc/machine-id"), "");
}

TEST_F(InjectedHost, OsFactsComeFromProcAndFallBackToTheKernel) {
    put("/proc/sys/kernel/ostype", "Linux\n");
    put("/proc/sys/kernel/hostname", "bench-pc\n");
    put("/proc/sys/kernel/osrelease", "6.1.0-test\n");
    put("/proc/sys/kernel/version", "#1 SMP\n");
    put("/proc/sys/kernel/arch", "x86_64\n");
    const auto facts = os_facts();
    EXPECT_EQ(facts.system, "Linux");
    EXPECT_EQ(facts.node, "bench-pc");
    EXPECT_EQ(facts.release, "6.1.0-test");
    EXPECT_EQ(facts.version, "#1 SMP");
    EXPECT_EQ(facts.machine, "x86_64");

    fs::remove(root / "proc/sys/kernel/hostname");
    EXPECT_FALSE(os_facts().node.empty());
}
