#pragma once
// Pieces the settings tabs share: the tab header, section cards, the divider
// line and the standard button. The labels and the line carry names that
// `settings_text_style` keys on; the tab's own sheet holds it.

#include <QString>

class QFrame;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quorvane::settings_form {

// A title (16 pt bold, "SettingsTitle") over a wrapped description (10 pt,
// "SettingsDescription").
QVBoxLayout* header(const QString& title, const QString& description);
// A horizontal line ("SettingsDivider").
QFrame* divider();
// A card named SectionCard: its title named SectionTitle over `content`,
// which gets margins of 20 left and right and 10 top and bottom.
QFrame* section_card(const QString& title, QLayout* content, int title_height = 0);
// A button of the tab's footer: at least 112 x 34, 9 pt, bold when asked.
QPushButton* footer_button(const QString& text, bool bold = false);

}  // namespace quorvane::settings_form
