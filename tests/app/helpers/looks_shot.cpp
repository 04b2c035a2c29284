// Saves the screens the other screenshot programs do not draw, each held still
// for a pixel comparison:
//   looks_shot intros <out folder> <store folder>
//     the main window on the intro screen of Scan, Backup, Restore and Cleaner:
//     <out>/intro-scan.png, intro-backup.png, intro-restore.png, intro-cleaner.png
//   looks_shot boxes <out folder> <store folder>
//     the message box (success, error, a question), the error-report question
//     and the installation notice, each alone: <out>/box-success.png, box-error.png,
//     box-confirm.png, consent.png, install-notice.png
//   looks_shot chrome <out folder> <store folder>
//     the main window with its navigation column collapsed and the pointer on
//     an entry: <out>/chrome-collapsed.png (prints the storage value's rectangle)
// Prints "layout <finding>" for every part out of place and "cut <text>" for
// every text that does not fit.

#include <QApplication>
#include <QCursor>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/telemetry_consent_dialog.h"
#include "app/left_sidebar.h"
#include "core/database/database.h"
#include "pages/overview_page.h"
#include "pages/installation_dialog.h"
#include "support/fixed_store.h"
#include "support/layout_checks.h"
#include "support/main_window_shot.h"
#include "support/text_fit.h"
#include "ui/fonts.h"
#include "ui/message_box.h"
#include "ui/pre_screen.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

void report_cut(const QWidget* root) {
    for (const std::string& text : test::cut_labels(root, true)) std::printf("cut %s\n", text.c_str());
}

int intros(const fs::path& out, const fs::path& store_folder) {
    Vantrelle window(false, std::nullopt, test::shot_setup(store_folder, "https://127.0.0.1:9"));  // nothing listens
    if (!test::show_loaded(window)) return 1;
    for (const auto& [slot, name] :
         {std::pair{AppPages::SCAN, "scan"}, std::pair{AppPages::BACKUP, "backup"},
          std::pair{AppPages::RESTORE, "restore"}, std::pair{AppPages::CLEANER, "cleaner"}}) {
        window.open_sidebar_page(slot);
        auto* intro = qobject_cast<PreScreen*>(window.stack->widget(slot));
        if (!intro || !test::wait_or_say([&] { return window.stack->currentWidget() == intro; }, 5000, name) ||
            !test::settle_window(window))
            return 1;
        report_cut(intro);
        if (!test::save_and_check_grab(window, intro, (out / ("intro-" + std::string(name) + ".png")).c_str()))
            return 1;
    }
    return 0;
}

// The navigation column collapsed, on the Overview, with the pointer on its Backup entry.
int chrome(const fs::path& out, const fs::path& store_folder) {
    Vantrelle window(false, std::nullopt, test::shot_setup(store_folder, "https://127.0.0.1:9"));  // nothing listens
    if (!test::show_loaded(window)) return 1;
    const int open_width = window.sidebar->width();
    QTest::mouseClick(window.sidebar->toggle_button(), Qt::LeftButton);
    if (!test::wait_or_say([&] { return window.sidebar->width() < open_width; }, 5000, "the column collapsing") ||
        !test::settle_window(window))
        return 1;
    SidebarButton* backup = window.sidebar->buttons().at(AppPages::BACKUP);
    QCursor::setPos(backup->mapToGlobal(backup->rect().center()));
    if (!test::wait_or_say([&] { return backup->underMouse(); }, 5000, "the pointer on Backup") ||
        !test::settle_window(window))
        return 1;
    test::print_rect("storage_value", OverviewPage::row_value(window.overview_page->storage_row), &window);
    report_cut(&window);
    return test::save_and_check_grab(window, window.centralWidget(), (out / "chrome-collapsed.png").c_str()) ? 0 : 1;
}

// Shows a dialog alone, lets its fade end and saves it; the dialog is left open.
bool shoot_dialog(QDialog& dialog, const fs::path& png) {
    dialog.move(0, 0);
    if (!test::show_and_settle(dialog)) return false;
    report_cut(&dialog);
    return test::save_and_check_grab(dialog, &dialog, png.c_str());
}

int boxes(const fs::path& out, const fs::path& store_folder) {
    // The boxes open over the main window and take its theme from it: a themed stand-in of its size.
    QWidget host;
    host.resize(1100, 640);
    styles::apply_dark_theme(&host);
    AppMessageBox success(QStringLiteral("Backup Complete"),
                          QStringLiteral("The drivers were saved to BackupDrivers-25.12.2024-417.zip."),
                          AppMessageBox::SUCCESS, &host);
    AppMessageBox error(QStringLiteral("Backup Failed"), QStringLiteral("The backup folder cannot be written."),
                        AppMessageBox::ERROR, &host);
    AppMessageBox confirm(QStringLiteral("Remove Restore Point"),
                          QStringLiteral("Remove the restore point \"Quorvane Driver Update\"?"), AppMessageBox::ERROR,
                          &host, false, true);
    for (auto [box, name] :
         {std::pair{&success, "box-success"}, std::pair{&error, "box-error"}, std::pair{&confirm, "box-confirm"}}) {
        if (!shoot_dialog(*box, out / (std::string(name) + ".png"))) return 1;
        box->hide();
    }
    Database store(test::fixed_store(store_folder / "system.bin"));
    {
        TelemetryConsentDialog consent(&store, &host);
        if (!shoot_dialog(consent, out / "consent.png")) return 1;
    }
    InstallNoticeDialog notice(&host);
    const bool ok = shoot_dialog(notice, out / "install-notice.png");
    store.close();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "intros") return intros(argv[2], argv[3]);
    if (mode == "boxes") return boxes(argv[2], argv[3]);
    if (mode == "chrome") return chrome(argv[2], argv[3]);
    std::fprintf(stderr, "usage: looks_shot intros|boxes|chrome <out folder> <store folder>\n");
    return 2;
}
