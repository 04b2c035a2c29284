#pragma once
// What the settings tabs meet, all real: a simulated machine with the
// simulated tools on PATH, an encrypted store, and a user who answers the
// message boxes as they come.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "app/window_fixture.h"
#include "core/database/database.h"
#include "support/installed_program.h"
#include "support/scoped_env.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"
#include "ui/message_box.h"

namespace quorvane::test {

// Each message box that comes up, as the user saw it; confirmations are
// answered from a queue (OK when it is empty), every other box with OK.
class BoxAnswers {
public:
    struct Box {
        QString kind;  // "success", "error" or "confirm"
        QString title;
        QString message;
    };
    BoxAnswers() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(20);
    }
    void next_confirm(bool ok) { confirms_.push_back(ok); }
    std::vector<Box> seen;

private:
    void answer() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<AppMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
            box->setProperty("answered", true);
            const bool confirm = box->cancel_button() != nullptr;
            seen.push_back(
                {confirm ? "confirm" : box->msg_type(), box->title_label()->text(), box->message_label()->text()});
            bool ok = true;
            if (confirm && !confirms_.empty()) {
                ok = confirms_.front();
                confirms_.pop_front();
            }
            (ok ? box->ok_button() : box->cancel_button())->click();
        }
    }
    QTimer timer_;
    std::deque<bool> confirms_;
};

// The simulated machine one hour ahead of UTC, and the store.
class SettingsMachine {
public:
    SettingsMachine() {
        for (const auto& [name, value] : sim.env()) env.set(name, value);
        env.set("TZ", "Etc/GMT-1");  // the zone database's sign is reversed
        ::tzset();
    }

    void set_points(const nlohmann::json& points) {
        auto machine = sim.machine();
        machine["system_restore"]["points"] = points;
        sim.set_machine(machine);
    }
    nlohmann::json points() const { return sim.machine()["system_restore"]["points"]; }
    static nlohmann::json point(long long sequence, const std::string& description, const nlohmann::json& type,
                                const nlohmann::json& time) {
        return {{"sequence_number", sequence}, {"description", description}, {"type", type}, {"creation_time", time}};
    }
    // The Task Scheduler stand-in's knob.
    void set_scheduler_mode(const std::string& mode) {
        nlohmann::json state = nlohmann::json::object();
        const auto file = sim.root() / "task_scheduler.json";
        if (std::filesystem::exists(file)) state = nlohmann::json::parse(read_file(file));
        state["knobs"]["mode"] = mode;
        write_file(file, state.dump());
    }
    nlohmann::json task_file() const {
        const auto file = sim.root() / "task_scheduler.json";
        return std::filesystem::exists(file) ? nlohmann::json::parse(read_file(file)) : nlohmann::json::object();
    }

    QApplication& app = qt_app();

private:
    struct ZoneReset {  // destroyed after `env`, so the zone follows TZ back
        ~ZoneReset() { ::tzset(); }
    } zone_reset_;

public:
    SimRoot sim;
    ScopedEnv env;
    TempDir home;
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "system.bin";
        return settings;
    }()};
};

}  // namespace quorvane::test
