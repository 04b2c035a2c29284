// Opens the update dialog on the current display with stand-in workers: saves a
// grab of the release notes dialog to argv[1], chooses the download, and saves
// a grab of the update dialog while it downloads to argv[2]. Prints the
// window-relative rectangles of their parts, one "name x y w h" per line, and
// "cut <text>" for every button or caption whose text does not fit.

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "app/dialog_title_bar.h"
#include "app/release_notes_dialog.h"
#include "app/update_dialog.h"
#include "core/api_client.h"
#include "core/memory_client_store.h"
#include "fake_update_worker.h"
#include "ui/fonts.h"
#include "ui/resources.h"

#include "support/window_shot.h"

using namespace quorvane;

namespace {

void report_cut(const QWidget* root) {
    for (const QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisibleTo(root) && b->width() < b->sizeHint().width()) std::printf("cut %s\n", qPrintable(b->text()));
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(root)) continue;
        const int need = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
        if (l->height() < need || (!l->wordWrap() && l->width() < l->sizeHint().width()))
            std::printf("cut %s\n", qPrintable(l->text()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 3) {
        std::fprintf(stderr, "usage: update_shot <notes png> <update png>\n");
        return 2;
    }
    test::MemoryClientStore store;
    APIClient client("https://127.0.0.1:9/api/client", store);
    const QVariantMap record{{"version", "1.1.0"},
                             {"download_url", "https://dl.example/setup.exe"},
                             {"sha256_checksum", "00"},
                             {"is_mandatory", false},
                             {"release_notes",
                              "- Scans finish faster on machines with many devices.\n"
                              "- Backup archives list the driver date of every package.\n"
                              "- Fixes a rare crash when the tray program restarts."},
                             {"release_date", "2026-12-15T09:00:00Z"}};
    auto held = std::make_shared<std::atomic<bool>>(true);
    UpdateWorkers workers;
    workers.check = [&] { return new test::FakeWorker(true, record, nullptr, "Update v1.1.0 available.", 100); };
    workers.download = [&](const QVariantMap&, bool) {
        return new test::FakeWorker(true, {}, held, "Downloading update 1.1.0...", 40);
    };
    UpdateDialog dialog(client, 100, nullptr, nullptr, workers);
    dialog.show();

    // Timers only: the release notes run in a nested event loop of their own.
    int code = 1;
    bool notes_done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ReleaseNotesDialog* notes = dialog.release_notes();
        if (!notes_done && notes && notes->isVisible() && notes->isActiveWindow()) {
            notes_done = true;
            QTimer::singleShot(300, notes, [&, notes] {
                if (!test::save_window_grab(*notes, argv[1])) return app.exit(1);
                test::print_rect("notes_title_bar", notes->title_bar, notes);
                test::print_rect("notes_status", notes->status_label, notes);
                test::print_rect("notes_box", notes->release_notes_box, notes);
                test::print_rect("notes_later", notes->secondary_button, notes);
                test::print_rect("notes_download", notes->primary_button, notes);
                test::print_rect("notes_close", notes->title_bar->close_btn, notes);
                report_cut(notes);
                notes->primary_button->click();
            });
        }
        if (notes_done && !notes && dialog.isVisible() && dialog.progress_bar->value() == 40) {
            poll.stop();
            QTimer::singleShot(300, &dialog, [&] {
                if (!test::save_window_grab(dialog, argv[2])) return app.exit(1);
                test::print_rect("update_title_bar", dialog.title_bar, &dialog);
                test::print_rect("update_status", dialog.status_label, &dialog);
                test::print_rect("update_progress", dialog.progress_bar, &dialog);
                test::print_rect("update_cancel", dialog.secondary_button, &dialog);
                test::print_rect("update_close", dialog.title_bar->close_btn, &dialog);
                report_cut(&dialog);
                code = 0;
                app.exit(0);
            });
        }
    });
    poll.start(20);
    QTimer::singleShot(15000, [&] { app.exit(1); });
    app.exec();
    *held = false;
    return code;
}
