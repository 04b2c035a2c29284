// A whole scan on real parts: the simulated tools answer PowerShell, the
// reference backend answers the update check over HTTPS, and the scan lands in
// a real encrypted store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <map>
#include <set>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "core/global_signals.h"
#include "core/memory_client_store.h"
#include "core/system_info.h"
#include "engine/driver_scan_worker.h"
#include "support/backend_fixture.h"
#include "support/core_app.h"
#include "support/scoped_env.h"
#include "support/signal_log.h"
#include "support/sim_root.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The scan's signals and the message boxes it asked for, as the page receives them.
struct Outcome : test::SignalLog {
    // True only when the signal came exactly once. A scan cut off by the time limit in scan() has
    // count 0 and fails here, as would a worker that finished twice.
    bool finished() const { return count("finished") == 1; }
    int errors() const { return count("error"); }
    std::vector<QVariantMap> boxes() const { return values<QVariantMap>("box"); }
    // The heading of the last progress report.
    QString last_heading() const { return values<QString>("status").back(); }
    // The status signal's third argument (index 2) is the percentage. back() needs at least one
    // recorded status, so call this only after a scan that reported progress.
    int last_percent() const { return of("status").back().value(2).toInt(); }
};

// Member order matters here. The temporary home and the environment pointing to it exist before
// the store opens its file, and the backend and store exist before the client that is built from
// them. Destruction runs in reverse, so the client goes first.
class ScanEndToEnd : public ::testing::Test {
protected:
    // Registers the simulated machine as a new client: make keys, send the public key, keep the
    // returned id. The steps depend on each other in that order. A failed ASSERT here makes
    // googletest skip the test body, so no scan runs with a half-registered client.
    void SetUp() override {
        test::core_app();
        sim.activate();
        // The store keeps the machine's keys and signs, as in the program.
        generate_and_store_keys(store);
        const auto public_pem = store.fetch_public_key_pem();
        ASSERT_TRUE(public_pem);
        // Registration and the scans after it follow each other at once, so the client's spacing
        // between requests is set to zero.
        client.set_min_request_interval(0);
        const auto answer =
            client.post(ApiPaths::ADD_MACHINE_ENDPOINT,
                        ordered_json{{"public_key", *public_pem}, {"machine_uuid", std::string(64, 'f')}});
        ASSERT_TRUE(answer.ok) << answer.body.dump();
        // The machine_id from the answer becomes the store's key id, which belongs to the key pair
        // whose public half was just sent.
        ASSERT_TRUE(store.save_key_id(answer.body["machine_id"].get<std::string>()));
    }

    // The catalogue folder lies beside the sample machine file. The function is static and uses no
    // fixture state, because the initializer of backend calls it while the fixture is still being
    // built.
    static std::string catalogue() {
        return std::filesystem::path(test::SimRoot::sample_machine_file()).parent_path() / "sample_catalogue";
    }

    // Runs one scan on its own thread and blocks until it ends, while a local event loop keeps
    // delivering signals. The api argument lets a test swap the client, but results and logs still
    // go to the fixture's store.
    std::unique_ptr<Outcome> scan(APIClient& api, OptText category = std::nullopt) {
        auto out = std::make_unique<Outcome>();
        QThread thread;
        auto* worker = new DriverScanWorker(&store, &api, std::move(category));
        // The move has to come before the thread starts. Qt picks direct or queued delivery by the
        // receiver's thread, so an unmoved worker would run on the test's own thread.
        worker->moveToThread(&thread);
        QEventLoop loop;
        QObject::connect(&thread, &QThread::started, worker, &DriverScanWorker::run);
        out->record(worker, &DriverScanWorker::status_changed, "status");
        out->record(worker, &DriverScanWorker::scan_result, "result");
        out->record(worker, &DriverScanWorker::error, "error");
        // Message boxes are requested through the global signal object and not by the worker, so
        // they need a recording of their own.
        out->record(&global_signals(), &GlobalSignals::show_error, "box");
        out->record(worker, &DriverScanWorker::finished, "finished");
        // A queued quit waits in the event queue until the loop runs. A direct call arriving
        // before exec() would have no effect, and the loop would then wait for the timer.
        QObject::connect(worker, &DriverScanWorker::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        // Ends the loop after 120 seconds if the finished signal does not come. The outcome then
        // lacks that signal and finished() returns false.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        thread.start();
        loop.exec();
        thread.quit();
        thread.wait();
        // Deleting the worker from this thread is allowed because wait() has returned, so the
        // thread it lived in has ended.
        delete worker;
        return out;
    }

    std::vector<Row> system_logs() {
        return store.fetch_pending_logs({"id", "log_level", "error_message", "context"}, TABLE_SYSTEM_LOGS);
    }

    test::SimRoot sim;
    test::TempDir home;
    test::ScopedEnv env{{{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "config").string()}}};
    test::BackendProcess backend{{"--catalogue", catalogue()}};
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "data" / "system.bin";
        return settings;
    }()};
    APIClient client{backend.client_base(), store, backend.ca_bundle()};
};

TEST_F(ScanEndToEnd, StoresTheScanAndTheUpdatesTheBackendOffers) {
    const auto out = scan(client);
    ASSERT_TRUE(out->finished());
    EXPECT_EQ(out->errors(), 0);
    EXPECT_TRUE(out->boxes().empty());
    // Fatal on purpose, since the next line reads element 0 of the results.
    ASSERT_EQ(out->count("result"), 1);
    EXPECT_EQ(out->values<ScanResult>("result")[0].status, "success");
    EXPECT_EQ(out->last_heading(), "Finalizing...");
    EXPECT_EQ(out->last_percent(), 100);

    const auto latest = store.get_latest_scan();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->scan_status, "success");
    const json& payload = latest->scan_payload;
    EXPECT_EQ(payload["driver_count"], 36);
    EXPECT_EQ(payload["machine"]["machine_uuid"].get<std::string>().size(), 64u);
    const auto report = SysInfoExtractor::instance().get_batch({"hostname", "os"});
    EXPECT_EQ(payload["machine"]["hostname"], report["hostname"]["hostname"]);
    EXPECT_EQ(payload["os"]["version_name"],
              report["os"]["os"].get<std::string>() + " " + report["os"]["release"].get<std::string>());
    // Drivers must be sorted by lower-cased name. The empty start value passes for the first one,
    // and the less-or-equal test accepts neighbours with the same name, such as the processor
    // entries counted below.
    std::string previous;
    for (const auto& d : payload["drivers"]) {
        const QString name = QString::fromStdString(d["device_name"].get<std::string>()).toLower();
        EXPECT_LE(previous, name.toStdString());
        previous = name.toStdString();
    }

    // Nine drivers have a newer package; the Ethernet package is the installed version.
    const json& updates = latest->scan_response;
    ASSERT_TRUE(updates.is_array());
    // A multiset keeps repeated names: two updates carry the same processor name, and a plain set
    // would count them as one.
    std::multiset<std::string> names;
    for (const auto& u : updates) {
        names.insert(u["device_name"].get<std::string>());
        // A SHA-256 digest is 32 bytes, so its hexadecimal text has 64 characters.
        EXPECT_EQ(u["sha256"].get<std::string>().size(), 64u);
    }
    EXPECT_EQ(updates.size(), 9u);
    EXPECT_EQ(names.count("Realtek\u00ae High Definition Audio"), 1u);
    EXPECT_EQ(names.count("Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz"), 2u);
    EXPECT_EQ(names.count("Intel(R) Ethernet Connection (7) I219-V"), 0u);
    EXPECT_TRUE(system_logs().empty());

    // The stored scan is all the results list needs: its drivers joined with the
    // updates by device id give the driver rows.
    std::map<std::string, json> update_of;
    // Ids are upper-cased here and again in the lookup below, so a difference in letter case
    // between scan and answer does not lose an update.
    for (const auto& u : updates) update_of[QString::fromStdString(u["device_id"]).toUpper().toStdString()] = u;
    std::vector<json> rows;
    for (const auto& d : payload["drivers"]) {
        const std::string id = d["device_id"];
        const auto u = update_of.find(QString::fromStdString(id).toUpper().toStdString());
        const bool outdated = u != update_of.end();
        // An outdated driver takes its versions and update date from the backend's entry. Without
        // an entry, the installed version also serves as the latest one and the driver's own date
        // as the update date.
        rows.push_back({{"driver_id", id},
                        {"device_id", id},
                        {"hardware_id", d["hardware_ids"].empty() ? json(nullptr) : d["hardware_ids"][0]},
                        {"device_name", d["device_name"]},
                        {"category", d["category"]},
                        {"driver_date", d["driver_date"]},
                        {"publisher", d["provider"]},
                        {"installed_version", outdated ? u->second["current_version"] : d["driver_version"]},
                        {"latest_version", outdated ? u->second["latest_version"] : d["driver_version"]},
                        {"update_date", outdated ? u->second["release_date"] : d["driver_date"]},
                        {"update_status", outdated ? "outdated" : "upto_date"},
                        {"status", "active"}});
    }
    // Rows are stored under this scan's id, the same id by which the outdated view is queried
    // below.
    store.bulk_upsert_drivers(rows, latest->scan_id);
    const auto counts = store.get_driver_counts();
    EXPECT_EQ(counts.outdated, 9);
    // The 36 drivers of the payload less the 9 with an update leave 27.
    EXPECT_EQ(counts.upto_date, 27);
    EXPECT_EQ(store.get_outdated_drivers_for_view(latest->scan_id).size(), 9u);
}

// A rate limit is treated as a halt and not as an error: one message box, no error signal, no log
// row and no stored scan.
TEST_F(ScanEndToEnd, RateLimitedCheckHaltsAndStoresNothing) {
    backend.arm_fault({{"path", "/api/client/drivers/check-updates"},
                       {"mode", "status"},
                       {"status", 429},
                       {"retry_after", "30"},
                       {"body", R"({"detail":"Too Many Requests"})"}});
    auto out = scan(client);
    ASSERT_TRUE(out->finished());
    EXPECT_EQ(out->errors(), 0);
    EXPECT_EQ(out->last_heading(), "Halted");
    ASSERT_EQ(out->boxes().size(), 1u);
    EXPECT_EQ(out->boxes()[0]["title"].toString(), "Rate Limit Exceeded");
    EXPECT_FALSE(store.get_latest_scan_id());
    EXPECT_TRUE(system_logs().empty());

    // During the cool-down the client refuses without a request; same outcome.
    out = scan(client);
    EXPECT_EQ(out->last_heading(), "Halted");
    EXPECT_FALSE(store.get_latest_scan_id());
    int checks = 0;
    for (const auto& r : backend.requests()) checks += r["target"] == "/api/client/drivers/check-updates";
    // Two scans ran but one request is recorded, which shows that the second was stopped inside
    // the client. The 30-second retry time from the first answer was still running.
    EXPECT_EQ(checks, 1);
}

// Three of the bodies are not JSON at all. The last, an empty array, is valid JSON but has the
// wrong type, and it must not pass for an answer that offers no updates.
TEST_F(ScanEndToEnd, AnAcceptedAnswerThatIsNoJsonObjectIsAnErrorAndStoresNothing) {
    const json faults[] = {
        {{"mode", "garbage"}},
        {{"mode", "empty"}},
        {{"mode", "status"}, {"status", 200}, {"body", "<html>Maintenance</html>"}, {"content_type", "text/html"}},
        {{"mode", "status"}, {"status", 200}, {"body", "[]"}},
    };
    // Log rows pile up in the shared store across the rounds. The expected total is raised inside
    // the assertion, from 1 after the first fault to 4 after the last.
    int stored_logs = 0;
    // Taken by value, because the path is added to each fault before it is armed.
    for (json fault : faults) {
        SCOPED_TRACE(fault.dump());
        fault["path"] = "/api/client/drivers/check-updates";
        backend.arm_fault(fault);
        const auto out = scan(client);
        ASSERT_TRUE(out->finished());
        EXPECT_EQ(out->errors(), 1);
        EXPECT_EQ(out->count("result"), 0);
        ASSERT_EQ(out->boxes().size(), 1u);
        EXPECT_EQ(out->boxes()[0]["title"].toString(), "Driver Scan Error");
        EXPECT_EQ(out->boxes()[0]["message"].toString().toStdString(), GENERIC_SCAN_ERROR_MSG);
        EXPECT_FALSE(store.get_latest_scan_id()) << "no scan with no updates was stored";
        const auto logs = system_logs();
        ASSERT_EQ(logs.size(), static_cast<std::size_t>(++stored_logs));
        EXPECT_EQ(sql_text(logs.back()["log_level"]), "WARNING");
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // message starts with this text. Whatever follows it is left open.
        EXPECT_EQ(sql_text(logs.back()["error_message"])
                      ->rfind("[Step 3: Update-check API call] Invalid response from server", 0),
                  0u)
            << *sql_text(logs.back()["error_message"]);
    }
}

// Port 1 on the local machine stands for a server that does not answer. The client still uses the
// store with the registered keys, so the connection is what fails here and not the signing.
TEST_F(ScanEndToEnd, UnreachableBackendIsAWarning) {
    APIClient nowhere{"https://127.0.0.1:1/api/client", store, backend.ca_bundle()};
    const auto out = scan(nowhere);
    ASSERT_TRUE(out->finished());
    EXPECT_EQ(out->errors(), 1);
    ASSERT_EQ(out->boxes().size(), 1u);
    EXPECT_EQ(out->boxes()[0]["title"].toString(), "Driver Scan Error");
    EXPECT_EQ(out->boxes()[0]["message"].toString(),
              "Couldn't reach the driver database. Please check your internet connection and try again.");
    EXPECT_FALSE(store.get_latest_scan_id());
    const auto logs = system_logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(sql_text(logs[0]["log_level"]), "WARNING");
    EXPECT_EQ(sql_text(logs[0]["error_message"])->rfind("[Step 3: Update-check API call] Server not reachable", 0), 0u);
    EXPECT_EQ(sql_text(logs[0]["context"]), "DriverScanWorker.run -> error_type=ScanApiError");
}

// Address and certificate bundle are the right ones, and only the keys are absent. The scan still
// writes to the fixture's store, which is why the warning can be read from there.
TEST_F(ScanEndToEnd, UnsignedCheckIsRefusedAndStoresNothing) {
    test::MemoryClientStore no_keys;
    APIClient unsigned_client{backend.client_base(), no_keys, backend.ca_bundle()};
    const auto out = scan(unsigned_client);
    EXPECT_EQ(out->errors(), 1);
    ASSERT_EQ(out->boxes().size(), 1u);
    EXPECT_EQ(out->boxes()[0]["message"].toString().toStdString(), GENERIC_SCAN_ERROR_MSG);
    EXPECT_FALSE(store.get_latest_scan_id());
    const auto logs = system_logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(sql_text(logs[0]["log_level"]), "WARNING");
}

// A failure in the inventory step is logged as ERROR, while the failed update checks in the tests
// above are logged as WARNING.
TEST_F(ScanEndToEnd, ToolGarbageFailsTheInventoryStep) {
    sim.set_knob("pnp_devices", {{"mode", "garbage"}});
    const auto out = scan(client);
    EXPECT_EQ(out->errors(), 1);
    ASSERT_EQ(out->boxes().size(), 1u);
    EXPECT_EQ(out->boxes()[0]["message"].toString().toStdString(), GENERIC_SCAN_ERROR_MSG);
    EXPECT_FALSE(store.get_latest_scan_id());
    const auto logs = system_logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(sql_text(logs[0]["log_level"]), "ERROR");
    EXPECT_EQ(sql_text(logs[0]["error_message"])->rfind("[Step 1: Hardware scan (DriverScanPipeline.run)] ", 0), 0u);
    // Nothing reached the backend.
    for (const auto& r : backend.requests()) EXPECT_NE(r["target"], "/api/client/drivers/check-updates");
}

}  // namespace
}  // namespace quorvane
