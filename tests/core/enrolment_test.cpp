#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "base/api_paths.h"
#include "base/config.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "core/database_fixture.h"
#include "core/machine_enrolment.h"
#include "core/machine_identity.h"
#include "core/memory_client_store.h"
#include "core/registration_worker.h"
#include "core/startup_check_worker.h"
#include "core/system_info.h"
#include "support/backend_fixture.h"
#include "support/core_app.h"
#include "support/log_capture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::BackendProcess;
using test::MemoryClientStore;

ReportSection fixed_report(ordered_json system, ordered_json os, ordered_json host) {
    return [=](const std::string& component) {
        if (component == "system") return system;
        if (component == "os") return os;
        if (component == "hostname") return host;
        throw std::invalid_argument("Invalid component request: '" + component + "'.");
    };
}

const ReportSection WINDOWS_PC = fixed_report({{"manufacturer", "Contoso"}, {"model", "X1"}},
                                              {{"os", "Windows"}, {"version", "10.0.19045"}, {"archX", "x64"}},
                                              {{"hostname", "PC-1"}});

size_t count_requests(const BackendProcess& backend, const std::string& target) {
    size_t n = 0;
    for (const auto& r : backend.requests()) n += r["target"] == target;
    return n;
}

struct Registration {
    bool success = false;
    QVariant machine_id{QString("unset")};
    int emitted = 0;
};

Registration register_machine(APIClient& client, const ReportSection& report) {
    RegistrationWorker worker(client, report);
    Registration outcome;
    QObject::connect(&worker, &RegistrationWorker::finished, [&](bool ok, const QVariant& id) {
        outcome.success = ok;
        outcome.machine_id = id;
        ++outcome.emitted;
    });
    worker.run();
    return outcome;
}

TEST(MachinePayload, FieldsInOrderWithFallbacksAndOneKeyPair) {
    MemoryClientStore store;
    store.entropy = RAW_ENTROPY();
    const auto payload = build_machine_payload(store, WINDOWS_PC);
    ASSERT_TRUE(store.public_pem && store.private_blob);
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"public_key", "machine_uuid", "hostname", "manufacturer", "model",
                                              "os_name", "os_build", "os_arch", "app_version"}));
    EXPECT_EQ(payload["public_key"], *store.public_pem);
    EXPECT_EQ(payload["machine_uuid"], generate_hardware_fingerprint());
    EXPECT_EQ(payload["hostname"], "PC-1");
    EXPECT_EQ(payload["os_build"], "10.0.19045");
    EXPECT_EQ(payload["app_version"], Config::APP_VERSION);
    EXPECT_TRUE(store.fetch_decrypted_private_key());

    // Enrolling again sends the same key; absent fields fall back, empty ones stay.
    const auto bare =
        build_machine_payload(store, fixed_report({{"manufacturer", ""}}, json::object(), json::object()));
    EXPECT_EQ(bare["public_key"], payload["public_key"]);
    EXPECT_EQ(bare["manufacturer"], "");
    EXPECT_EQ(bare["model"], "Unknown");
    EXPECT_EQ(bare["os_arch"], "Unknown");
    EXPECT_FALSE(bare["hostname"].get<std::string>().empty());
    EXPECT_FALSE(bare["os_name"].get<std::string>().empty());
}

TEST(MachinePayload, ReadsTheProcessSystemReport) {
    MemoryClientStore store;
    store.entropy = RAW_ENTROPY();
    const auto payload = build_machine_payload(store, process_report_section());
    const std::string arch = payload["os_arch"];
    EXPECT_TRUE(arch == "x64" || arch == "x86" || arch == "ARM64" || arch == "ARM32") << arch;
    EXPECT_EQ(payload["hostname"], SysInfoExtractor::instance().get("hostname")["hostname"]);
    EXPECT_EQ(payload["manufacturer"], SysInfoExtractor::instance().get("system")["manufacturer"]);
}

TEST(MachinePayload, KeysThatCannotBeStoredStopTheEnrolment) {
    MemoryClientStore store;
    store.fail_save_keys = true;
    test::LogCapture log;
    EXPECT_THROW(build_machine_payload(store, WINDOWS_PC), EnrolmentError);
    EXPECT_EQ(log.count("[error] Failed to prepare keypair: the new key pair was not stored"), 1) << log.text();
}

TEST(MachinePayload, AnUnreadableKeyRowIsNoMissingOneAndKeepsTheStoredPair) {
    MemoryClientStore store;
    store.make_keys();
    const auto stored = store.public_pem;
    store.fail_key_reads = true;
    test::LogCapture log;
    EXPECT_THROW(build_machine_payload(store, WINDOWS_PC), EnrolmentError);
    EXPECT_EQ(store.public_pem, stored);
    EXPECT_EQ(log.count("[error] Failed to prepare keypair: the stored public key cannot be read"), 1) << log.text();
}

class EnrolmentTest : public ::testing::Test {
protected:
    void SetUp() override { store.entropy = RAW_ENTROPY(); }
    BackendProcess backend;
    MemoryClientStore store;
    APIClient client{backend.client_base(), store, backend.ca_bundle()};
};

TEST_F(EnrolmentTest, SuccessfulEnrolmentStoresTheIdAndSignsFromThenOn) {
    const auto outcome = register_machine(client, WINDOWS_PC);
    EXPECT_EQ(outcome.emitted, 1);
    ASSERT_TRUE(outcome.success);
    ASSERT_TRUE(store.key_id);
    EXPECT_EQ(outcome.machine_id.toString().toStdString(), *store.key_id);
    EXPECT_EQ(store.closes, 1);  // the run released its thread's store connection
    const auto signed_call = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}});
    EXPECT_TRUE(signed_call.ok) << signed_call.body.dump();
}

TEST_F(EnrolmentTest, AnswersWithoutAUsableIdOrAStoredIdFail) {
    const struct {
        std::string name;
        json fault;
        bool fail_store = false;
    } cases[] = {
        {"no machine_id", {{"status", 200}, {"body", R"({"status": "ok"})"}}},
        {"empty machine_id", {{"status", 201}, {"body", R"({"machine_id": ""})"}}},
        {"null machine_id", {{"status", 201}, {"body", R"({"machine_id": null})"}}},
        {"a list", {{"status", 201}, {"body", R"(["qm_1"])"}}},
        {"server error", {{"status", 500}, {"body", R"({"detail": "down"})"}}},
        {"id not stored", {{"status", 201}, {"body", R"({"machine_id": "qm_1"})"}}, true},
    };
    for (const auto& c : cases) {
        json fault = c.fault;
        fault["path"] = "/api/client/add-machine";
        backend.arm_fault(fault);
        store.fail_save_key_id = c.fail_store;
        const auto outcome = register_machine(client, WINDOWS_PC);
        EXPECT_EQ(outcome.emitted, 1) << c.name;
        EXPECT_FALSE(outcome.success) << c.name;
        EXPECT_TRUE(outcome.machine_id.isNull()) << c.name;
        EXPECT_FALSE(store.key_id) << c.name;
        client.set_min_request_interval(0);
    }
}

TEST_F(EnrolmentTest, RateLimitedEnrolmentFailsAndStartsTheCooldown) {
    backend.arm_fault({{"path", "/api/client/add-machine"}, {"status", 429}, {"retry_after", "9"}});
    const auto outcome = register_machine(client, WINDOWS_PC);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(store.closes, 1);
    EXPECT_EQ(client.get("/x").body["error"], "Rate limit cooldown active. Please wait 9s before retrying.");
}

TEST_F(EnrolmentTest, ProbeMeasuresTheClockOnlyWhenReachable) {
    auto probe = [&] {
        StartupCheckWorker worker(client);
        std::vector<bool> results;
        QObject::connect(&worker, &StartupCheckWorker::finished, [&](bool reachable) { results.push_back(reachable); });
        worker.run();
        EXPECT_EQ(results.size(), 1u);
        return !results.empty() && results[0];
    };
    backend.arm_fault({{"path", "/api/health"}, {"status", 404}});
    EXPECT_FALSE(probe());
    EXPECT_EQ(count_requests(backend, "/api/time"), 0u);
    EXPECT_FALSE(store.clock_offset);

    backend.arm_fault({{"path", "/api/time"}, {"status", 500}});
    EXPECT_TRUE(probe());
    EXPECT_FALSE(store.clock_offset);

    EXPECT_TRUE(probe());
    EXPECT_TRUE(store.clock_offset);
}

TEST(StartupCheck, WorkerOnItsOwnThreadReportsAnUnreachableServer) {
    QCoreApplication& app = test::core_app();
    MemoryClientStore store;
    std::string base;
    {
        BackendProcess gone;
        base = gone.client_base();
    }
    APIClient client(base, store, "");
    auto* thread = new QThread;
    auto* worker = new StartupCheckWorker(client);
    worker->moveToThread(thread);
    std::optional<bool> result;
    QObject::connect(thread, &QThread::started, worker, &StartupCheckWorker::run);
    QObject::connect(worker, &StartupCheckWorker::finished, &app, [&](bool reachable) {
        result = reachable;
        EXPECT_EQ(QThread::currentThread(), app.thread());
    });
    QObject::connect(worker, &StartupCheckWorker::finished, thread, &QThread::quit);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, &app, &QCoreApplication::quit);
    thread->start();
    app.exec();
    thread->wait();
    delete thread;
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The program's own path: the encrypted store file holds the keys, the id and the offset.
TEST(EnrolmentWithStore, EnrolsSignsAndKeepsTheOffsetInTheEncryptedStore) {
    test::TempDir dir;
    test::FakeMachine machine;
    StoreSettings settings;
    settings.db_path = dir / "system.bin";
    settings.identity = machine.identity();
    Database database(settings);
    BackendProcess backend({"--clock-skew", "-700"});
    APIClient client(backend.client_base(), database, backend.ca_bundle());

    const auto outcome = register_machine(client, WINDOWS_PC);
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(database.fetch_key_id(), outcome.machine_id.toString().toStdString());
    EXPECT_TRUE(database.fetch_public_key_pem());

    client.sync_clock_offset();
    EXPECT_NEAR(static_cast<double>(database.get_clock_offset()), -700.0, 1.0);
    const auto signed_call = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}});
    EXPECT_TRUE(signed_call.ok) << signed_call.body.dump();
}

}  // namespace
}  // namespace quorvane
