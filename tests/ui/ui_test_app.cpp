#include "ui/ui_test_app.h"

#include "support/pointer_reset.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/resources.h"

namespace quorvane::test {

QApplication& ui_app() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ui::load_resources();
        // The programs' own application class, with its backstop for escaped errors.
        auto* a = new QuorvaneApplication(argc, argv);
        ui::install_font_substitutions();
        reset_pointer_after_each_case();
        return a;
    }();
    return *app;
}

}  // namespace quorvane::test
