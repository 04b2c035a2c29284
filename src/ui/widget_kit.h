#pragma once
// Small widgets the pages build alike. A page's status line is set through
// Page::set_bottom_status (ui/page.h), the one way to it.

#include <QFont>
#include <QString>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace quorvane::kit {

// How a plain label looks; every field may stay empty.
struct LabelLook {
    const char* name = nullptr;    // object name, for the page's sheet
    QString sheet{};               // a styles:: sheet of its own
    Qt::Alignment alignment = {};  // none: QLabel's own
    std::optional<QFont> font{};
    bool word_wrap = false;
};

// A label whose text is shown as it is, never as markup: its texts come from
// records, the backend and archives.
QLabel* plain_label(const QString& text, const LabelLook& look = {});

// A plain label centred in its place, with a styles:: sheet of its own.
QLabel* centred_label(const QString& text, const QString& sheet);

// The page's title ("PageTitle") and, when given, its subtitle ("PageSubtitle").
void add_page_heading(QBoxLayout* layout, const QString& title, const QString& subtitle = {});

// A fixed-size button in bold 10-pt Segoe UI, 40 px high, named for the page's sheet.
QPushButton* page_button(const QString& text, const char* object_name, int width);

}  // namespace quorvane::kit
