#include "ui/styles/scan_page.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"
#include "ui/styles/common.h"

namespace quorvane::styles {

QString scan_page_style() {
    return QStringLiteral(R"(
QWidget#ScanRoot {
    background-color: #080e1a;
}
QLabel {
    font-family: "Segoe UI", sans-serif;
    background: transparent;
    color: #cbd5e1;
}
#HeaderCard {
    background-color: #0f172a;
    border: 1px solid #1e293b;
    border-radius: 14px;
}
#PageTitle {
    font-size: 26px;
    font-weight: 800;
    color: #f8fafc;
    letter-spacing: -0.5px;
}
#SummaryText {
    font-size: 15px;
    font-weight: 700;
    color: #f5c45c;
}
#SummaryTextGreen {
    font-size: 15px;
    font-weight: 700;
    color: #10b981;
}
#RecommendedText {
    font-size: 10px;
    font-weight: 500;
    color: #475569;
}
#UpdateAllBtn {
    color: white;
    border: none;
    border-radius: 8px;
    padding: 10px 32px;
    font-family: "Segoe UI";
    font-size: 14px;
    font-weight: 700;
}
#RescanBtn {
    background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 #059669, stop:1 #10b981);
    color: white;
    border: none;
    border-radius: 8px;
    padding: 10px 32px;
    font-family: "Segoe UI";
    font-size: 14px;
    font-weight: 700;
}
#RescanBtn:hover {
    background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 #047857, stop:1 #059669);
}
#ListContainer {
    background-color: #0f172a;
    border: 1px solid #1e293b;
    border-radius: 14px;
}
#SectionHeader {
    background-color: #111827;
    border-top-left-radius: 14px;
    border-top-right-radius: 14px;
    border-bottom: 1px solid #1e293b;
}
#SectionHeaderLabel {
    color: #94a3b8;
    font-family: "Segoe UI";
    font-size: 12px;
    font-weight: 700;
    letter-spacing: 0.5px;
}
QScrollArea {
    border: none;
    background: transparent;
}
QScrollArea > QWidget > QWidget {
    background: transparent;
}
)") + slim_vertical_scroll_bar() +
           QStringLiteral(R"(QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 1.5px solid #334155;
    border-radius: 4px;
    background-color: #0f172a;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + QStringLiteral(R"(;
    background-color: #3b82f6;
    border: 1.5px solid #3b82f6;
}
)");
}

}  // namespace quorvane::styles
