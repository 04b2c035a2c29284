#pragma once
// The General tab: start with the system, automatic scan on launch, exit on
// close, crash-report consent and the language, read from the store when built,
// saved on request. Each time the Settings page is shown it takes up what changed
// in the store meanwhile and keeps the user's unsaved edits. Save also writes or
// removes the per-user start-up entry.

#include <QString>
#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class Database;

class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    static inline const std::string RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

    explicit GeneralSettings(Database* database, QWidget* parent = nullptr);

    void save_settings();
    // Shows what the store holds.
    void load_settings();
    // Shows what changed in the store since the tab last read or saved it (the
    // first start's consent answer comes after the tab is built), except where
    // the user has changed that control since: unsaved edits stay.
    void refresh_from_store();
    // The entry's data: the running program's own path, quoted.
    static std::string start_command();
    // Writes (enabled) or removes the start-up entry in a Run key that must
    // already exist. False with `error` set when that could not be done.
    static bool update_startup_entry(bool enabled, std::string* error);

    QCheckBox* cb_startup = nullptr;
    QCheckBox* cb_autoscan = nullptr;
    QCheckBox* cb_exit_close = nullptr;
    QCheckBox* cb_telemetry = nullptr;
    QComboBox* lang_combo = nullptr;
    QPushButton* apply_btn = nullptr;

private:
    // The tab's settings as the store holds them, the language as the combo shows it.
    struct Values {
        bool startup = false;
        bool autoscan = false;
        bool exit_close = false;
        bool telemetry = false;
        QString language;
        bool operator==(const Values&) const = default;
    };
    Values read_store() const;
    Values shown() const;
    void show_values(const Values& values);

    void apply_styles();
    void build_ui();
    QWidget* build_general_section();
    QWidget* build_language_section();

    Database* database_;
    QVBoxLayout* main_layout = nullptr;
    Values stored_;  // what the store held when the tab last read or saved it
};

}  // namespace quorvane
