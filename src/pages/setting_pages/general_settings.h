#pragma once
// The General tab: start with the system, automatic scan on launch, exit on
// close, crash-report consent and the language, read from the store when built
// and each time the Settings page is shown, and saved on request. Save also
// writes or removes the per-user start-up entry.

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
    void apply_styles();
    void build_ui();
    QWidget* build_general_section();
    QWidget* build_language_section();

    Database* database_;
    QVBoxLayout* main_layout = nullptr;
};

}  // namespace quorvane
