#include "ui/ui_test_app.h"

#include "ui/fonts.h"
#include "ui/resources.h"

namespace quorvane::test {

QApplication& ui_app() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ui::load_resources();
        auto* a = new QApplication(argc, argv);
        ui::install_font_substitutions();
        return a;
    }();
    return *app;
}

}  // namespace quorvane::test
