#pragma once
// The Backup and Restore pages on real parts: the simulated tools with a copy
// of the sample machine, an encrypted store file with its first-run settings,
// and a closer that answers the pages' modal boxes and keeps what they said.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window_fixture.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "support/scoped_env.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"
#include "ui/bottom_ribbon.h"
#include "ui/message_box.h"

namespace quorvane::test {

// Closes every modal box as soon as it shows and keeps "<title>|<message>".
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<AppMessageBox*>(w);
                // Marked on the box itself: a later box may take the address of a closed one.
                if (!box || !box->isVisible() || box->property("closed_by_test").toBool()) continue;
                box->setProperty("closed_by_test", true);
                boxes.push_back(box->title_label()->text().toStdString() + "|" +
                                box->message_label()->text().toStdString());
                box->ok_button()->click();
            }
        });
        timer_.start(20);
    }
    std::vector<std::string> boxes;

private:
    QTimer timer_;
};

struct DriverMachine {
    DriverMachine() {
        for (const auto& [name, value] : sim.env()) env.set(name, value);
        std::filesystem::create_directories(sim.root() / "Temp");
        env.set("TEMP", (sim.root() / "Temp").string());
        env.set("QRVN_SIM_ADMIN", "1");
        settings.db_path = sim.root() / "data" / "system.bin";
        settings.identity.passphrase = [] { return std::string(64, 'a'); };
        settings.identity.os_machine_id = [] { return std::string("4c4c4544-0042-3510-8052-b4c04f4e3732"); };
        settings.identity.windows_device_id = [] { return std::string("{A1B2C3D4-0000-1111-2222-333344445555}"); };
        settings.identity.system_uuid_and_cpu_id = [] {
            return std::make_pair(std::string("03000200-0400-0500-0006-000700080009"),
                                  std::string("BFEBFBFF000906EA"));
        };
        store = std::make_unique<Database>(settings);
        store->set_setting(AppDbSettings::BACKUP_PATH, backups.string());
    }
    ~DriverMachine() { store->close(); }

    QString status_text() const { return ribbon.status_value()->text(); }
    QString status_state() const { return ribbon.status_value()->property("state").toString(); }

    QApplication& app = qt_app();  // before any widget member
    ScopedEnv env;                  // put back when everything below has gone
    SimRoot sim;
    std::filesystem::path backups = sim.root() / "Backups";
    StoreSettings settings;
    std::unique_ptr<Database> store;
    BottomRibbon ribbon;
};

}  // namespace quorvane::test
