#include "pages/setting_pages/ignore_drivers_settings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvane {

IgnoreDriversSettings::IgnoreDriversSettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(QStringLiteral("Ignore List"));
    QFont title_font(QStringLiteral("Segoe UI"), 18);
    title_font.setBold(true);
    title->setFont(title_font);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto* description =
        new QLabel(QStringLiteral("View and manage outdated drivers to be excluded from the future scans"));
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: #aab4c8; font-size: 13px;"));

    auto* frame = new QFrame;
    frame->setStyleSheet(
        QStringLiteral("QFrame { background-color: #1a2033; border: 1px solid #3a3a3a; "
                       "border-radius: 8px; }"));
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(1, 1, 1, 1);
    table = new QTableWidget(0, 1);
    table->setHorizontalHeaderLabels({QStringLiteral("Driver Name")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setStyleSheet(QStringLiteral(R"(
QTableWidget {
    background-color: #1a2033;
    alternate-background-color: #212840;
    color: #d6dbe6;
    border: none;
    outline: none;
    border-radius: 7px;
}
QTableWidget::item {
    padding: 12px;
    border-bottom: 1px solid #2f344a;
}
QTableWidget::item:selected {
    background-color: #2b7cff;
    color: white;
}
QHeaderView::section {
    background-color: #252b3d;
    color: white;
    font-weight: bold;
    padding: 12px;
    border: none;
    border-bottom: 1px solid #3a3a3a;
    border-top-left-radius: 7px;
    border-top-right-radius: 7px;
}
)"));
    frame_layout->addWidget(table);

    remove_btn = new QPushButton(QStringLiteral("Remove"));
    remove_btn->setMinimumSize(140, 42);
    remove_btn->setCursor(Qt::PointingHandCursor);
    QFont button_font(QStringLiteral("Segoe UI"), 10);
    button_font.setBold(true);
    remove_btn->setFont(button_font);
    remove_btn->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background-color: #4a5568; border-radius: 6px; border: none; }"
                       "QPushButton:hover { background-color: #718096; }"
                       "QPushButton:pressed { background-color: #2d3748; }"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove_btn);

    layout->addWidget(title);
    layout->addWidget(description);
    layout->addWidget(frame);
    layout->addStretch();
    layout->addLayout(buttons);
}

}  // namespace quorvane
