#pragma once
// Sheets of the General settings tab (section cards, check boxes, language
// box) and the text rules that every settings tab shares.

#include <QString>

namespace quorvane::styles {

QString gen_setting_pg_style();
// The text rules every settings tab's own sheet holds, keyed on the names the
// tabs give their labels: the tab title and description, captions, and the
// divider line.
QString settings_text_style();
// The General tab's own sheet: its page sheet, the shared text rules and the
// language caption.
QString gen_setting_tab_style();
// The About tab's own sheet: the shared text rules, the support line and the warning.
QString about_tab_style();
// The About tab's support address as a mail link in the link colour; the
// address comes HTML-escaped.
QString about_mail_link(const QString& escaped_address);

}  // namespace quorvane::styles
