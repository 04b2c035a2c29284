#pragma once
// Widgets the Backup and Restore pages build alike: the rounded content cards
// and the check tree card under the page heading.

#include <QFrame>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pages/check_tree.h"
#include "ui/widget_kit.h"

namespace quorvane {

// A frame with a vertical layout of `margin` on every side; `object_name` may be null.
inline QFrame* content_card(int margin, QVBoxLayout*& layout, const char* object_name = "ContentCard") {
    auto* card = new QFrame;
    if (object_name) card->setObjectName(QLatin1String(object_name));
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(margin, margin, margin, margin);
    return card;
}

// The pages' title and subtitle over a card holding a driver check tree and its
// right-aligned "<n> Drivers Selected" line; returns the card's layout.
inline QVBoxLayout* add_check_tree_card(QVBoxLayout* layout, const QString& title, const QString& subtitle,
                                        QTreeWidget*& tree, QLabel*& count_label) {
    kit::add_page_heading(layout, title, subtitle);
    QVBoxLayout* tree_layout = nullptr;
    layout->addWidget(content_card(10, tree_layout), 1);
    tree = new QTreeWidget;
    setup_check_tree(tree);
    tree_layout->addWidget(tree, 1);
    count_label = kit::plain_label(selected_count_text(0));
    count_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tree_layout->addWidget(count_label);
    return tree_layout;
}

}  // namespace quorvane
