#pragma once
// The driver trees of the Backup and Restore pages: a root "Drivers", one item
// per category in character-code order, one leaf per driver, each with a box
// the user ticks in two states; a change spreads down to the item's subtree
// and up through its ancestors, which become partly checked where mixed.

#include <QString>

#include <string>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

struct CheckTreeGroup {
    std::string category;
    std::vector<std::string> leaves;  // leaf texts, in order
};

// The category's glyph name; a category without one gets the help glyph.
QString category_glyph(const std::string& category);

// Sets up a driver tree: one column, no header, indentation 18, icons 24 x 24.
void setup_check_tree(QTreeWidget* tree);

// Clears `tree` and fills it with every box ticked, the categories folded under
// the open root; the signals stay blocked meanwhile. Returns the leaves in the
// order of `groups` after sorting, each with its group's index in `groups` and
// its place in that group's list.
struct CheckTreeLeaf {
    QTreeWidgetItem* item;
    std::size_t group;
    std::size_t index;
};
std::vector<CheckTreeLeaf> fill_check_tree(QTreeWidget* tree, std::vector<CheckTreeGroup> groups);

void set_check_state_recursive(QTreeWidgetItem* item, Qt::CheckState state);
// The item's state spreads down to its subtree and up through its ancestors;
// the tree's signals stay blocked meanwhile, so no handler runs for these changes.
void spread_check_change(QTreeWidget* tree, QTreeWidgetItem* item);
// Ticked leaves (grandchildren of the first top-level item); 0 for an empty tree.
int count_checked_leaves(const QTreeWidget* tree);
// "<n> Drivers Selected", the one wording for every number.
QString selected_count_text(int count);

}  // namespace quorvane
