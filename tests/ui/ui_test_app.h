#pragma once
// One QApplication per test process, set up as the programs set themselves up.

#include <QApplication>

#include "support/qt_warnings.h"

namespace quorvane::test {

QApplication& ui_app();

}  // namespace quorvane::test
