#pragma once
// The frame of the program's small frameless questions (the consent question,
// the installation notice): a title bar with the program's icon, a title and a
// close button; the information picture beside a column of texts under a
// heading; a decline button on the left and the default accept button on the right.

#include <QString>
#include <Qt>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace quorvane::ui {

struct NoticeDialogTexts {
    QString title;
    QString heading;
    QString decline;
    QString accept;
};

struct NoticeDialogLook {
    int picture_panel_width = 64;
    Qt::Alignment picture_alignment = Qt::AlignHCenter;
    // Off where Enter on a focused decline button must still accept.
    bool decline_auto_default = true;
};

struct NoticeDialogParts {
    QVBoxLayout* texts = nullptr;  // holds the heading; the caller adds its lines and a stretch
    QPushButton* close_btn = nullptr;
    QPushButton* decline_btn = nullptr;
    QPushButton* accept_btn = nullptr;
};

// Lays the frame out in `dialog` (translucent, styled) and returns the parts
// the caller fills and connects.
NoticeDialogParts build_notice_dialog(QDialog& dialog, const NoticeDialogTexts& texts, const NoticeDialogLook& look);

}  // namespace quorvane::ui
