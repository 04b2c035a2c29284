#include "ui/styles/general_settings_page.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

QString gen_setting_pg_style() {
    return QStringLiteral(R"(
QWidget#GeneralSettingsRoot {
    background-color: #0f172a;
}
QLabel {
    color: #f1f5f9;
    font-family: "Segoe UI", sans-serif;
    background: transparent;
}
#SectionCard {
    background-color: #1e293b;
    border-radius: 10px;
    border: 1px solid #334155;
}
#SectionTitle {
    font-size: 12px;
    font-weight: 700;
    padding: 10px 15px;
    border-bottom: 1px solid #334155;
}
QCheckBox {
    color: #cbd5e1;
    font-size: 12px;
    spacing: 10px;
    min-height: 28px;
}
QCheckBox::indicator {
    width: 15px;
    height: 15px;
    border: 2px solid #ffffff;
    border-radius: 4px;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + QStringLiteral(R"(;
}
QComboBox {
    background-color: #0f172a;
    border: 1px solid #334155;
    border-radius: 5px;
    padding: 8px 15px;
    color: #f1f5f9;
    min-width: 200px;
}
QPushButton {
    background-color: #38bdf8;
    color: #0f172a;
    border-radius: 8px;
    padding: 10px 20px;
    font-weight: 600;
}
QPushButton:hover {
    background-color: #0ea5e9;
}
)");
}

}  // namespace quorvane::styles
