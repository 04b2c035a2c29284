#include "pages/setting_pages/ignore_drivers_settings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

IgnoreDriversSettings::IgnoreDriversSettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);
    layout->setAlignment(Qt::AlignTop);

    auto* title = kit::plain_label(
        QStringLiteral("Ignore List"),
        {.sheet = styles::ignore_title_style(), .font = QFont(QStringLiteral("Segoe UI"), 18, QFont::Bold)});
    auto* description =
        kit::plain_label(QStringLiteral("View and manage outdated drivers to be excluded from the future scans"),
                         {.sheet = styles::ignore_description_style(), .word_wrap = true});

    auto* frame = new QFrame;
    frame->setStyleSheet(styles::ignore_table_frame_style());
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
    table->setStyleSheet(styles::ignore_table_style());
    frame_layout->addWidget(table);

    remove_btn = new QPushButton(QStringLiteral("Remove"));
    remove_btn->setMinimumSize(140, 42);
    remove_btn->setCursor(Qt::PointingHandCursor);
    QFont button_font(QStringLiteral("Segoe UI"), 10);
    button_font.setBold(true);
    remove_btn->setFont(button_font);
    remove_btn->setStyleSheet(styles::ignore_remove_btn_style());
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
