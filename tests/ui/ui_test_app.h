#pragma once
// One QApplication per test process, set up as the programs set themselves up.

#include <QApplication>
#include <QString>
#include <QStringList>

namespace quorvane::test {

QApplication& ui_app();

// Collects Qt warnings while alive.
class WarningCatcher {
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;
    QStringList messages() const;
};

}  // namespace quorvane::test
