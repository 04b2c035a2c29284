// Entry of the crash reporter.

#include <QApplication>
#include <QIcon>

#include "platform/app_logger.h"
#include "base/app_state.h"
#include "base/assets.h"
#include "platform/launch_auth.h"
#include "core/qt_text.h"
#include "crash_reporter/mirkwell_app.h"
#include "ui/fonts.h"

// Mirkwell's own resource: its window icon only.
static void load_mirkwell_resources() { Q_INIT_RESOURCE(mirkwell_assets); }

int main(int argc, char* argv[]) {
    using namespace quorvane;
    load_mirkwell_resources();
    AppLogger::initialize();
    // Only the crash hook starts the reporter; any other start ends here, silently.
    if (!verify_launch_token(AppConstants::CRASH_APP_TOKEN)) return 0;

    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(to_qstring(assets::APP_ICON)));
    ui::install_font_substitutions();
    MirkwellApp window;
    window.show();
    return app.exec();
}
