// The scan pipeline on simulated inventories of 100, 1,000 and 10,000 drivers:
// parse the query outputs, merge, filter, categorise, build, sort and write the
// payload. "per_driver" is the time per driver; it must stay flat as N grows.
// The baseline parses the same outputs and writes the payload alone.
#include <benchmark/benchmark.h>

#include <map>

#include "engine/driver_scan_pipeline.h"

namespace {

using namespace quorvane;
using nlohmann::ordered_json;

// The null entry stands for a device without a class. The index used below is i % 9, so the
// modulus has to change with the number of entries.
const char* CLASSES[] = {"Display", "Net", "MEDIA", "USB", "HIDClass", "System", "Volume", "Camera", nullptr};

struct Inventory {
    std::map<std::string, std::string> outputs;  // script -> stdout
};

// Builds four query outputs that describe the same n devices. Each device has one id in all four
// lists, under DeviceID or InstanceId, so the records can be joined.
Inventory make_inventory(int n) {
    ordered_json signed_list = ordered_json::array(), registry = ordered_json::array(), devices = ordered_json::array(),
                 entities = ordered_json::array();
    for (int i = 0; i < n; ++i) {
        char id[96];
        // The vendor part cycles through 64 values while the device part and the tail carry i,
        // which keeps ids distinct. For i = 100 the id starts PCI\VEN_8024&DEV_0064 and ends in
        // &64.
        std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_86941043&REV_10\\3&11583659&0&%X", 0x8000 + i % 64,
                      i, i);
        // The search starts at index 4, past the backslash after PCI, so it finds the second one
        // and cuts off the instance part.
        const std::string hw = std::string(id).substr(0, std::string(id).find('\\', 4));
        const char* cls = CLASSES[i % 9];
        // Every 50th name is empty and the others count down as i rises, so names run against the
        // input order. Dates advance one day per driver; the LL constants keep the product in 64
        // bits, as a 32-bit int would overflow from i = 25.
        signed_list.push_back({{"DeviceName", i % 50 == 0 ? "" : "Device " + std::to_string(n - i)},
                               {"DeviceID", id},
                               {"DriverVersion", "10.0." + std::to_string(i)},
                               {"DriverProviderName", "Provider"},
                               {"DriverDate", "/Date(" + std::to_string(1618272000000LL + i * 86400000LL) + ")/"},
                               {"Manufacturer", "Maker"},
                               {"InfName", "oem" + std::to_string(i) + ".inf"},
                               {"HardwareID", hw}});
        // The registry version differs from the signed driver's, 10.1.7 against 10.0.7 for i = 7,
        // so the two sources disagree for every device.
        registry.push_back({{"InstanceId", id}, {"TrueVersion", "10.1." + std::to_string(i)}, {"TrueInf", "oem.inf"}});
        // A null class is turned into JSON null explicitly, because a string cannot be built from
        // a null pointer.
        devices.push_back({{"InstanceId", id},
                           {"Class", cls ? ordered_json(cls) : ordered_json(nullptr)},
                           {"FriendlyName", "Friendly " + std::to_string(i)},
                           {"Caption", "Caption"}});
        entities.push_back(
            {{"DeviceID", id}, {"HardwareID", {hw, hw + "&REV_10"}}, {"CompatibleID", {"PCI\\CC_0300"}}});
    }
    Inventory inv;
    // The keys are the scanner's own script constants, because the fake command runner looks
    // outputs up by script text.
    inv.outputs[DriverScanner::SIGNED_DRIVERS_SCRIPT] = signed_list.dump();
    inv.outputs[DriverScanner::REGISTRY_WALK_SCRIPT] = registry.dump();
    inv.outputs[DriverScanner::PNP_DEVICES_SCRIPT] = devices.dump();
    inv.outputs[DriverScanner::PNP_ENTITIES_SCRIPT] = entities.dump();
    return inv;
}

const Inventory& inventory(int n) {
    static std::map<int, Inventory> cache;
    auto it = cache.find(n);
    // Looking up first avoids building an inventory on a hit, as emplace's argument is evaluated
    // in any case. References into a std::map stay valid when other sizes are added.
    if (it == cache.end()) it = cache.emplace(n, make_inventory(n)).first;
    return it->second;
}

ScanFacts facts() {
    ScanFacts f;
    f.os = {{"os", "Windows"}, {"release", "10"}, {"version", "10.0.19045"}, {"archX", "x64"}};
    f.motherboard = {{"manufacturer", "Maker"}, {"model", "Model"}};
    f.hostname = {{"hostname", "BENCH"}};
    f.fingerprint = std::string(64, 'f');
    return f;
}

void set_counters(benchmark::State& state, int n) {
    state.SetItemsProcessed(state.iterations() * n);
    // The flags give time / (n * iterations). With n = 1000, 10 iterations and 2 s, that is 0.0002
    // s per driver.
    state.counters["per_driver"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanPipeline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Inventory& inv = inventory(n);
    // The scanner gets a lambda that answers from memory, so no command is started. It holds the
    // inventory by reference, which the static cache keeps alive.
    const DriverScanPipeline pipeline(
        DriverScanner([&inv](const std::vector<std::string>& argv, double, const CommandOptions&) {
            // The script is the fifth argument, behind the UTF-8 prefix; what follows the prefix
            // must match a key exactly. An unknown script counts as a successful command with no
            // output.
            const auto it = inv.outputs.find(argv[4].substr(DriverScanner::_UTF8_PREFIX.size()));
            return ToolResult::exited(0, it == inv.outputs.end() ? std::string() : it->second);
        }),
        facts);
    for (auto _ : state) {
        ordered_json payload = pipeline.run();
        sort_payload_drivers(payload);
        // Output is indented by 4 and escaped to ASCII, and invalid UTF-8 is replaced instead of
        // throwing.
        std::string text = payload.dump(4, ' ', true, ordered_json::error_handler_t::replace);
        benchmark::DoNotOptimize(text);
    }
    set_counters(state, n);
}

// Baseline: parsing the four outputs and writing a payload-sized document.
void BM_ParseAndWriteOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Inventory& inv = inventory(n);
    for (auto _ : state) {
        ordered_json all = ordered_json::array();
        // The map yields the outputs in order of script text, which does not change the amount of
        // work.
        for (const auto& [script, out] : inv.outputs) all.push_back(ordered_json::parse(out));
        std::string text = all.dump(4);
        benchmark::DoNotOptimize(text);
    }
    set_counters(state, n);
}

// No iteration count is fixed, so the library picks one per size. Inventories are built before the
// timed loops.
BENCHMARK(BM_ParseAndWriteOnly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPipeline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
