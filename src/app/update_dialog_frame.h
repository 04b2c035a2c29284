#pragma once
// The frameless card both update dialogs share: the dialog title bar over a
// padded content column, one style sheet, and Escape as a close request, so
// that each dialog's close rule decides (a mandatory update keeps its dialog).

#include <QDialog>
#include <QString>

class QFrame;
class QVBoxLayout;

namespace quorvane {

class DialogTitleBar;

class UpdateDialogFrame : public QDialog {
    Q_OBJECT
public:
    DialogTitleBar* title_bar = nullptr;

protected:
    UpdateDialogFrame(QWidget* parent, const QString& object_name, const QString& caption, QSize size,
                      bool is_mandatory, int spacing);
    void keyPressEvent(QKeyEvent* event) override;

    QFrame* content = nullptr;
    QVBoxLayout* column = nullptr;  // margins 20, the given spacing
};

}  // namespace quorvane
