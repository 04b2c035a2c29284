#include "ui/page.h"

#include <QLayout>

namespace quorvane {

Navigator* navigator_of(const QWidget* widget) { return widget ? dynamic_cast<Navigator*>(widget->window()) : nullptr; }

Page::Page(QWidget* parent) : QWidget(parent) {}

void Page::clear_layout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* nested = item->layout()) {
            clear_layout(nested);
        }
        delete item;
    }
}

void Page::report_scan_end() {
    if (!awaiting_auto_scan_end_) return;
    awaiting_auto_scan_end_ = false;
    emit auto_scan_finished();
}

}  // namespace quorvane
