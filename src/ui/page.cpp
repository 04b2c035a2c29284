#include "ui/page.h"

namespace quorvane {

Navigator* navigator_of(const QWidget* widget) {
    return widget ? dynamic_cast<Navigator*>(widget->window()) : nullptr;
}

Page::Page(QWidget* parent) : QWidget(parent) {}

void Page::report_scan_end() {
    if (!awaiting_auto_scan_end_) return;
    awaiting_auto_scan_end_ = false;
    emit auto_scan_finished();
}

}  // namespace quorvane
