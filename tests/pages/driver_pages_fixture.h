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
#include "support/fixed_store.h"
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
        settings = fixed_store(sim.root() / "data" / "system.bin");
        store = std::make_unique<Database>(settings);
        store->set_setting(AppDbSettings::BACKUP_PATH, backups.string());
    }
    ~DriverMachine() { store->close(); }

    QString status_text() const { return ribbon.status_value()->text(); }
    QString status_state() const { return ribbon.status_value()->property("state").toString(); }

    QApplication& app = qt_app();  // before any widget member
    ScopedEnv env;                 // put back when everything below has gone
    SimRoot sim;
    std::filesystem::path backups = sim.root() / "Backups";
    StoreSettings settings;
    std::unique_ptr<Database> store;
    BottomRibbon ribbon;
};

}  // namespace quorvane::test
