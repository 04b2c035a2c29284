#include "app/update_dialog_frame.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/dialog_title_bar.h"
#include "ui/styles/styles.h"

namespace quorvane {

UpdateDialogFrame::UpdateDialogFrame(QWidget* parent, const QString& object_name, const QString& caption, QSize size,
                                     bool is_mandatory, int spacing)
    : QDialog(parent) {
    setObjectName(object_name);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setMinimumSize(size);
    resize(size);
    setStyleSheet(styles::update_dialog_frame_style(object_name));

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
