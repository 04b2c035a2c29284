#include "app/update_dialog_frame.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/dialog_title_bar.h"

namespace quorvane {
namespace {

// `%1` is the dialog's object name.
const char* const STYLE = R"(
#%1 { background-color: #2c3554; border: 1px solid #4a5568; border-radius: 8px; }
#TitleBar { background: transparent; border-bottom: 1px solid #374151; }
#TitleLabel { color: #f8fafc; background: transparent; }
#CloseButton { background: transparent; color: #94a3b8; border: none; border-radius: 4px; font-size: 12px; padding: 0px; }
#CloseButton:hover { background-color: #e81123; color: white; }
QLabel { color: #f8fafc; background: transparent; font-size: 13px; }
QPushButton { background-color: #2b7cff; color: white; border: none; border-radius: 6px;
              padding: 6px 14px; font-size: 12px; }
QPushButton:hover { background-color: #1f5fd6; }
QPushButton:disabled { background-color: #374151; color: #8892a6; }
QPushButton#SecondaryBtn { background-color: #374151; }
QPushButton#SecondaryBtn:hover { background-color: #4b5563; }
QPlainTextEdit { background-color: #1f293d; color: #f8fafc; border: 1px solid #4a5568; border-radius: 6px;
                 font-size: 12px; }
QProgressBar { background-color: #1f293d; border: 1px solid #4a5568; border-radius: 6px; text-align: center;
               color: white; font-size: 11px; }
QProgressBar::chunk { background-color: #2b7cff; border-radius: 5px; }
)";

}  // namespace

UpdateDialogFrame::UpdateDialogFrame(QWidget* parent, const QString& object_name, const QString& caption, QSize size,
                                     bool is_mandatory, int spacing)
    : QDialog(parent) {
    setObjectName(object_name);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setMinimumSize(size);
    resize(size);
    setStyleSheet(QString::fromUtf8(STYLE).arg(object_name));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    title_bar = new DialogTitleBar(this, caption, is_mandatory);
    outer->addWidget(title_bar);

    content = new QFrame(this);
    column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(spacing);
    outer->addWidget(content);
}

void UpdateDialogFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quorvane
