#pragma once
// A machine to scan on real parts: the simulated tools with a copy of the
// sample machine, the reference backend with a driver catalogue over HTTPS on
// loopback, and an encrypted store in a temporary home whose machine is
// enrolled with that backend.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/window_fixture.h"
#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "pages/scan_page.h"
#include "pages/update_views.h"
#include "support/fixed_store.h"
#include "support/backend_fixture.h"
#include "support/scoped_env.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"
#include "ui/bottom_ribbon.h"

namespace quorvane::test {

inline std::filesystem::path sample_catalogue() {
    return std::filesystem::path(SimRoot::sample_machine_file()).parent_path() / "sample_catalogue";
}

// A copy of the sample catalogue with `change` applied to its catalogue.json.
inline std::filesystem::path changed_catalogue(const std::filesystem::path& into,
                                               const std::function<void(nlohmann::json&)>& change) {
    std::filesystem::copy(sample_catalogue(), into, std::filesystem::copy_options::recursive);
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(into / "catalogue.json"));
    change(doc);
    std::ofstream(into / "catalogue.json") << doc.dump(2);
    return into;
}

// The view of type T the page shows, once the ones it replaced have had their deferred deletion.
template <typename T>
T* shown(QWidget& parent) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return parent.findChild<T*>();
}

// What a result view offers, as one line: each box it shows with its text,
// then its restart button (when it has one) and its finish button.
inline std::string offer_of(const InstallSuccessView& view) {
    std::string line;
    for (const QWidget* box : view.findChildren<QWidget*>())
        if (box->objectName() == "RebootBox" || box->objectName() == "StatusBox")
            line += box->objectName().toStdString() + ": " + box->findChild<QLabel*>()->text().toStdString() + " | ";
    if (view.restart_btn) line += view.restart_btn->text().toStdString() + " | ";
    return line + view.finish_btn->text().toStdString();
}

// The offer after a run in which a package asked for a restart, whatever else the run left.
inline const std::string RESTART_OFFERED =
    "RebootBox: A system restart is required to apply changes. | Restart Computer Now | Close and Restart Later";

// The device of the sample catalogue's package that asks for a restart once installed.
inline const std::string RESTARTING_DEVICE =
    "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0887&SUBSYS_10438445&REV_1003\\4&2A6F2D1&0&0001";

struct ScanMachine {
    explicit ScanMachine(std::filesystem::path catalogue = sample_catalogue())
        : backend({"--catalogue", catalogue.string()}) {
        for (const auto& [name, value] : sim.env()) env.set(name, value);
        env.set("HOME", home.path().string());
        env.set("XDG_CONFIG_HOME", (home / "config").string());
        // A fixed identity: the screenshot programs open this store on a host of their own.
        settings = test::fixed_store(home / "data" / "system.bin");
        store = std::make_unique<Database>(settings);
        CreateInitialSettings(*store);
        client = std::make_unique<APIClient>(backend.client_base(), *store, backend.ca_bundle());
        client->set_min_request_interval(0);
        const auto public_pem = store->fetch_public_key_pem();
        const auto answer = client->post(
            ApiPaths::ADD_MACHINE_ENDPOINT,
            nlohmann::ordered_json{{"public_key", public_pem.value_or("")}, {"machine_uuid", std::string(64, 'f')}});
        enrolled = answer.ok && store->save_key_id(answer.body.value("machine_id", std::string()));
        // A quick page: the pace of the ring and its pauses are not under test here.
        ScanPage::default_timing() = {1, 0.3, 10, 10};
    }
    ~ScanMachine() {
        ScanPage::default_timing() = {};
        store->close();
    }

    // A page on this machine in a window of the Scan slot's size.
    std::unique_ptr<ScanPage> page(bool auto_start = false) {
        auto p = std::make_unique<ScanPage>(store.get(), &ribbon, client.get(), auto_start);
        p->resize(960, 458);
        p->show();
        return p;
    }

    // Waits until the page rests in a view other than the scanning ones.
    static bool settles(ScanPage& p, int timeout_ms = 60000) {
        return wait_until([&] { return p.view() == ScanPage::View::Results || p.view() == ScanPage::View::Failure; },
                          timeout_ms);
    }

    // What the last driver update wrote down and what the backend answered,
    // for a failure message: the result view only counts the failures.
    std::string last_update_log() const {
        std::string text;
        const auto row =
            store->connection().query_one("SELECT update_log FROM system_update_logs ORDER BY rowid DESC LIMIT 1");
        if (row) {
            const auto& value = (*row)["update_log"];
            if (std::holds_alternative<std::string>(value)) text = std::get<std::string>(value);
        }
        return "--- update log ---\n" + text + "\n--- backend log ---\n" + backend.log();
    }

    QString status_text() const { return ribbon.status_value()->text(); }
    QString status_state() const { return ribbon.status_value()->property("state").toString(); }

    QApplication& app = qt_app();  // before any widget member
    ScopedEnv env;                 // put back when everything below has gone
    SimRoot sim;
    TempDir home;
    BackendProcess backend;
    StoreSettings settings;
    std::unique_ptr<Database> store;
    std::unique_ptr<APIClient> client;
    bool enrolled = false;
    BottomRibbon ribbon;
};

}  // namespace quorvane::test
