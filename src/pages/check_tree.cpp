#include "pages/check_tree.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

#include "core/qt_text.h"
#include "engine/driver.h"
#include "ui/icons.h"

namespace quorvane {

QString category_glyph(const std::string& category) {
    const auto it = ICON_MAP.find(category);
    return it == ICON_MAP.end() ? QStringLiteral("mdi6.help-circle") : to_qstring(it->second);
}

void setup_check_tree(QTreeWidget* tree) {
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setIndentation(18);
    tree->setIconSize(QSize(24, 24));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
}

namespace {

QTreeWidgetItem* checked_item(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // Two states for the user: a click on a partly checked box ticks it.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    return item;
}

}  // namespace

std::vector<CheckTreeLeaf> fill_check_tree(QTreeWidget* tree, std::vector<CheckTreeGroup> groups) {
    const QSignalBlocker blocker(tree);
    tree->clear();
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    // Character-code order of the names: capitals before small letters.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return groups[a].category < groups[b].category; });

    auto* root = checked_item(QStringLiteral("Drivers"));
    tree->addTopLevelItem(root);
    std::vector<CheckTreeLeaf> leaves;
    for (const std::size_t g : order) {
        const auto& group = groups[g];
        const QIcon icon = get_qta_icon(category_glyph(group.category));
        auto* group_item = checked_item(to_qstring(group.category) + QStringLiteral(" [%1]").arg(group.leaves.size()));
        group_item->setIcon(0, icon);
        root->addChild(group_item);
        for (std::size_t i = 0; i < group.leaves.size(); ++i) {
            auto* leaf = checked_item(to_qstring(group.leaves[i]));
            leaf->setIcon(0, icon);
            group_item->addChild(leaf);
            leaves.push_back({leaf, g, i});
        }
    }
    tree->collapseAll();
    tree->expandItem(root);
    return leaves;
}

void set_check_state_recursive(QTreeWidgetItem* item, Qt::CheckState state) {
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i) set_check_state_recursive(item->child(i), state);
}

void spread_check_change(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item) return;
    const QSignalBlocker blocker(tree);
    set_check_state_recursive(item, item->checkState(0));
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
        int checked = 0;
        bool partial = false;
        for (int i = 0; i < parent->childCount(); ++i) {
            const Qt::CheckState s = parent->child(i)->checkState(0);
            if (s == Qt::Checked) ++checked;
            if (s == Qt::PartiallyChecked) partial = true;
        }
        if (checked == parent->childCount()) {
            parent->setCheckState(0, Qt::Checked);
        } else if (checked == 0 && !partial) {
            parent->setCheckState(0, Qt::Unchecked);
        } else {
            parent->setCheckState(0, Qt::PartiallyChecked);
        }
    }
}

int count_checked_leaves(const QTreeWidget* tree) {
    if (tree->topLevelItemCount() == 0) return 0;
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    int count = 0;
    for (int g = 0; g < root->childCount(); ++g) {
        const QTreeWidgetItem* group = root->child(g);
        for (int i = 0; i < group->childCount(); ++i) count += group->child(i)->checkState(0) == Qt::Checked;
    }
    return count;
}

QString selected_count_text(int count) { return QStringLiteral("%1 Drivers Selected").arg(count); }

}  // namespace quorvane
