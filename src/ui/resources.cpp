#include "ui/resources.h"

#include <QtCore/qglobal.h>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void init_quorvane_assets() { Q_INIT_RESOURCE(quorvane_assets); }

namespace quorvane::ui {

void load_resources() {
    static std::once_flag once;
    std::call_once(once, init_quorvane_assets);
}

}  // namespace quorvane::ui
