// Building the scan results list from a stored scan of 1,000 and 10,000
// drivers, against building as many plain QLabel rows in one column in the
// same run. Reported per row; both should grow linearly with the row count.
// The list makes row widgets only for the rows in view, so each is measured
// twice: built, and built, shown in a window of the main window's size and
// painted once, against the labels in a scroll area shown and painted alike.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/database/database.h"
#include "pages/outdated_drivers_view.h"
#include "ui/resources.h"

namespace {

namespace fs = std::filesystem;

// One store per row count, holding one scan whose every fourth driver is outdated.
struct StoredScan {
    fs::path folder = quorvane::bench::fresh_folder();
    std::unique_ptr<quorvane::Database> store;
    std::int64_t scan_id = 0;

    explicit StoredScan(int rows) {
        store = std::make_unique<quorvane::Database>(quorvane::bench::store_settings(folder));
        std::vector<nlohmann::json> drivers;
        nlohmann::json updates = nlohmann::json::array();
        for (int i = 0; i < rows; ++i) {
            drivers.push_back(quorvane::bench::driver_row(i));
            if (drivers.back()["update_status"] == "outdated")
                updates.push_back({{"device_id", drivers.back()["device_id"]},
                                   {"device_name", drivers.back()["device_name"]},
                                   {"is_whql", i % 8 == 0}});
        }
        scan_id = store->insert_scan("{}", "success", updates.dump());
        store->bulk_upsert_drivers(drivers, scan_id);
    }
    ~StoredScan() {
        store->close();
        store.reset();
        fs::remove_all(folder);
    }
};

StoredScan& stored(int rows) {
    static std::map<int, std::unique_ptr<StoredScan>> scans;
    auto& scan = scans[rows];
    if (!scan) scan = std::make_unique<StoredScan>(rows);
    return *scan;
}

// Ends one round's widget outside the timing, deferred deletions included.
template <typename W>
void discard_untimed(benchmark::State& state, std::unique_ptr<W>& widget) {
    state.PauseTiming();
    widget.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

// The baseline's rows: one plain label a driver, in one column.
void add_plain_label_rows(QVBoxLayout* column, int rows) {
    for (int i = 0; i < rows; ++i)
        column->addWidget(new QLabel(QStringLiteral("Intel(R) Device Controller %1").arg(i)));
}

void BM_ResultsList(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    StoredScan& scan = stored(rows);
    for (auto _ : state) {
        auto list = std::make_unique<quorvane::OutdatedDriversView>(scan.store.get(), scan.scan_id);
        benchmark::DoNotOptimize(list.get());
        discard_untimed(state, list);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetComplexityN(rows);
}

void BM_PlainLabelRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto list = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(list.get());
        add_plain_label_rows(column, rows);
        benchmark::DoNotOptimize(list.get());
        discard_untimed(state, list);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetComplexityN(rows);
}

// Shown at the main window's size and painted once, then gone.
void show_and_paint(QWidget& window) {
    window.resize(1100, 640);
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
}

void BM_ResultsListShown(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    StoredScan& scan = stored(rows);
    for (auto _ : state) {
        auto list = std::make_unique<quorvane::OutdatedDriversView>(scan.store.get(), scan.scan_id);
        show_and_paint(*list);
        discard_untimed(state, list);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlainLabelRowsShown(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        add_plain_label_rows(column, rows);
        area->setWidget(content);
        show_and_paint(*area);
        discard_untimed(state, area);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

BENCHMARK(BM_PlainLabelRowsShown)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResultsListShown)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLabelRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ResultsList)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    quorvane::ui::load_resources();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
