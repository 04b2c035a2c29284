#pragma once
// The navigation column at the window's left edge: a collapse toggle and one
// row per page, in page-stack order.

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorvane {

inline constexpr int SIDEBAR_EXPANDED_W = 100;
inline constexpr int SIDEBAR_COLLAPSED_W = 60;

// Label and picture of each row, read from the page table; the position is
// the row number and the page slot.
const std::vector<std::pair<std::string_view, std::string_view>>& MENU_ITEMS();

class SidebarButton : public QPushButton {
    Q_OBJECT
public:
    SidebarButton(const QString& text, const QString& icon_path, QWidget* parent = nullptr);

    void set_selected(bool selected);
    void set_collapsed(bool collapsed);
    bool is_selected() const { return _selected; }

    QLabel* icon_label() const { return _icon_lbl; }
    QLabel* text_label() const { return _text_lbl; }

private:
    void _update_icon_style();
    void _refresh_style();

    QString _text;
    QString _icon_path;
    bool _selected = false;
    bool _collapsed = false;
    QVBoxLayout* _layout = nullptr;
    QLabel* _icon_lbl = nullptr;
    QLabel* _text_lbl = nullptr;
};

class LeftSidebar : public QWidget {
    Q_OBJECT
public:
    LeftSidebar();

    int currentRow() const { return _current_row; }
    // Moves the selection without emitting currentRowChanged.
    void setCurrentRow(int index);
    void block_interaction();
    void unblock_interaction();

    QPushButton* toggle_button() const { return _toggle_btn; }
    const std::vector<SidebarButton*>& buttons() const { return _buttons; }
    QWidget* shield() const { return _overlay; }

signals:
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _select(int index, bool announce);
    void _toggle();

    bool _collapsed = false;
    int _current_row = 0;
    QPushButton* _toggle_btn = nullptr;
    std::vector<SidebarButton*> _buttons;
    QWidget* _overlay = nullptr;
};

}  // namespace quorvane
