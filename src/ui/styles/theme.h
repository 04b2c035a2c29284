#pragma once
// Window-level dark theme: the bottom layer of every sheet in the main window.

#include <QString>

class QWidget;

namespace quorvane::styles {

// The theme's sheet text.
QString dark_theme_style();
// Sets the theme as the window's own sheet, replacing any it had.
void apply_dark_theme(QWidget* window);

}  // namespace quorvane::styles
