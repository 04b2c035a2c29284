#pragma once
// Shared by the screenshot programs that drive the real main window: its store
// past the first run, the window up and at rest under the dark theme, and the
// Scan slot on a stored scan's results.

#include <QStackedWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "pages/scan_page.h"
#include "support/window_shot.h"
#include "ui/busy_overlay.h"
#include "ui/styles/styles.h"

namespace quorvane::test {

// The window's setup on the store in `store_folder`, which is marked as past its
// first run, so no consent dialog covers what is shot.
inline ShellSetup shot_setup(StoreSettings settings, std::string api_base, std::string ca_bundle = {}) {
    ShellSetup setup;
    setup.store = std::move(settings);
    setup.api_base = std::move(api_base);
    setup.ca_bundle = std::move(ca_bundle);
    Database store(setup.store);
    store.set_bool(AppDbSettings::FIRST_RUN, false);
    store.close();
    return setup;
}

inline ShellSetup shot_setup(const std::filesystem::path& store_folder, std::string api_base,
                             std::string ca_bundle = {}) {
    StoreSettings store;
    store.db_path = store_folder / "system.bin";
    return shot_setup(std::move(store), std::move(api_base), std::move(ca_bundle));
}

// Shows the window under the dark theme and waits until it is loaded, its busy
// overlay has gone and it rests; false, saying why on stderr, when it does not.
inline bool show_loaded(Vantrelle& window, int ms = 60000) {
    styles::apply_dark_theme(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window never exposed\n");
        return false;
    }
    return wait_or_say([&] { return window.is_loaded() && !window.busy_overlay->isVisible(); }, ms, "start-up") &&
           settle_window(window);
}

// Opens the Scan slot on the stored scan and waits for its results list at rest;
// null, saying why on stderr, when there is none.
inline ScanPage* open_scan_results(Vantrelle& window) {
    window.open_scan_summary_page();
    auto* page = qobject_cast<ScanPage*>(window.stack->widget(AppPages::SCAN));
    if (!page || !wait_or_say([&] { return page->view() == ScanPage::View::Results; }, 10000, "the results list"))
        return nullptr;
    return settle_window(window) ? page : nullptr;
}

}  // namespace quorvane::test
