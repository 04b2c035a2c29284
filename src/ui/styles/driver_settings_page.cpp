#include "ui/styles/driver_settings_page.h"

namespace quorvane::styles {

QString drv_setting_pg_style() {
    return QStringLiteral(R"(
QLineEdit:focus {
    border: 1px solid #2b7cff;
}
QPushButton {
    background-color: #2b7cff;
    color: white;
    border-radius: 6px;
    padding: 6px 14px;
}
QPushButton:hover {
    background-color: #1f5fd6;
}
)");
}

QString smll_line_edit_style() {
    return QStringLiteral(R"(
QLineEdit {
    background-color: #1a2033;
    border: 1px solid #2f344a;
    border-radius: 6px;
    padding: 0px 14px;
    color: white;
}
QLineEdit:focus {
    border: 1px solid #2b7cff;
}
)");
}

}  // namespace quorvane::styles
