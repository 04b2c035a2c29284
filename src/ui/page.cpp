#include "ui/page.h"

#include <QLayout>

#include "base/app_state.h"
#include "core/qt_text.h"
#include "ui/bottom_ribbon.h"

namespace quorvane {

Navigator* navigator_of(const QWidget* widget) { return widget ? dynamic_cast<Navigator*>(widget->window()) : nullptr; }

Page::Page(QWidget* parent) : QWidget(parent) {}

Page::Page(Database* database_, BottomRibbon* bottom_ribbon_, APIClient* api_client_, QWidget* parent)
    : QWidget(parent), database(database_), bottom_ribbon(bottom_ribbon_), api_client(api_client_) {}

void Page::set_bottom_status(const StatusMessage& message) {
    if (bottom_ribbon) bottom_ribbon->set_status(to_qstring(message.text), to_qstring(message.state));
}

void Page::prepare_to_join(const QSize& size) {
    ensurePolished();
    resize(size);
    // Sizes every child, which loads the fonts they use.
    if (QLayout* own = layout()) own->activate();
}

void Page::build_later(Build build, std::vector<std::function<void()>> parts) {
    for (auto& part : parts) later_parts_.push_back(std::move(part));
    if (build == Build::AtOnce)
        while (build_next_part()) {
        }
}

bool Page::build_next_part() {
    if (later_parts_.empty()) return false;
    const std::function<void()> part = std::move(later_parts_.front());
    later_parts_.pop_front();
    part();
    return !later_parts_.empty();
}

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
