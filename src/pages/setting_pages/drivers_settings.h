#pragma once
// The Drivers tab: the download and backup folders and whether a restore point
// is made before drivers are installed. The stored values are read once; Browse,
// Restore Defaults and the switch change only the tab until Save Settings.

#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace quorvane {

class Database;
class ToggleSwitch;

// A caption that flips its switch on a press of any mouse button.
class SwitchCaption : public QLabel {
    Q_OBJECT
public:
    SwitchCaption(const QString& text, ToggleSwitch* toggle, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ToggleSwitch* toggle_;
};

class DriversSettings : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a folder; an empty text when the user cancels.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;
    static QString choose_folder(QWidget* parent, const QString& title);

    explicit DriversSettings(Database* database, QWidget* parent = nullptr);

    void browse_download_folder();
    void browse_backup_folder();
    void save_settings();
    void restore_defaults();
    // Tests answer for the user.
    void set_folder_chooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    std::optional<std::string> DownPath, BackPath, DefDownPath, DefBackPath;
    bool CreateRestorePoint = false;

    QLineEdit* download_input = nullptr;
    QLineEdit* backup_input = nullptr;
    ToggleSwitch* restore_toggle = nullptr;
    SwitchCaption* restore_caption = nullptr;
    QPushButton* download_browse = nullptr;
    QPushButton* backup_browse = nullptr;
    QPushButton* defaults_btn = nullptr;
    QPushButton* save_btn = nullptr;

private:
    QWidget* create_field(const QString& caption, const QString& placeholder, QLineEdit*& input, QPushButton*& browse);
    void browse(QLineEdit* input, const QString& title);

    Database* database_;
    FolderChooser chooser_ = &DriversSettings::choose_folder;
};

}  // namespace quorvane
