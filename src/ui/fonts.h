#pragma once
// The sheets and widgets name Windows font families; on this platform each
// is mapped to a metric-close free family so text fits and stays repeatable.

#include <QString>
#include <QStringList>

namespace quorvane::ui {

// Installs the substitutions with Qt's font matching. Call once the
// application object exists and before any window is built.
void install_font_substitutions();

// Reads the system's fonts into Qt's font database on a worker thread, so the
// first text layout finds them read. Call once the application object exists.
void preload_font_database();

// The families that stand in for `family`, in order of preference.
QStringList font_substitutes(const QString& family);

}  // namespace quorvane::ui
