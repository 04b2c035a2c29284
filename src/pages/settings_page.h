#pragma once
// The Settings page: one tab widget holding the settings tabs in the order of
// AppSettingsTabs, which outside code uses to pick a tab. The page sets the
// status line to "Ready" whenever it is shown.

#include "base/app_state.h"
#include "ui/page.h"

class QTabWidget;

namespace quorvane {

class BottomRibbon;
class Database;
class GeneralSettings;
class RestorePointSettings;

class SettingsPage : public Page {
    Q_OBJECT
public:
    // Both may be null: without a store the tabs that keep settings show their
    // defaults; without a status line the status calls do nothing.
    SettingsPage(Database* database, BottomRibbon* bottom_ribbon, QWidget* parent = nullptr,
                 Build build = Build::AtOnce);

    void on_tab_changed(int index);

    // A direct child of the page, so the right menu panel finds it.
    QTabWidget* tabs = nullptr;
    RestorePointSettings* restore_tab = nullptr;
    GeneralSettings* general_tab = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
};

}  // namespace quorvane
