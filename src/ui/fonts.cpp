#include "ui/fonts.h"

#include <QFont>
#include <QFontDatabase>

#include <array>
#include <future>
#include <system_error>
#include <utility>

namespace quorvane::ui {

namespace {

// FreeSans was chosen for the Windows UI face by laying out the program's
// fixed boxes (intro screens, message box, consent dialog) under each free
// sans family: its widths and its tight line spacing are the only ones under
// which every box holds its text. DejaVu covers what it lacks, the colour
// emoji font the pictographs.
const std::array<std::pair<const char*, QStringList>, 6>& table() {
    static const std::array<std::pair<const char*, QStringList>, 6> t{{
        {"Segoe UI", {"FreeSans", "DejaVu Sans", "Noto Color Emoji"}},
        {"Segoe UI Emoji", {"Noto Color Emoji", "DejaVu Sans"}},
        {"Tahoma", {"DejaVu Sans Condensed", "DejaVu Sans"}},
        {"Arial", {"Noto Sans", "DejaVu Sans"}},
        {"Consolas", {"DejaVu Sans Mono"}},
        {"Courier New", {"DejaVu Sans Mono"}},
    }};
    return t;
}

}  // namespace

QStringList font_substitutes(const QString& family) {
    for (const auto& [name, subs] : table()) {
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return subs;
        }
    }
    return {};
}

void install_font_substitutions() {
    for (const auto& [name, subs] : table()) {
        QFont::removeSubstitutions(QString::fromLatin1(name));
        QFont::insertSubstitutions(QString::fromLatin1(name), subs);
    }
}

void preload_font_database() {
    // Held until the program ends; the database's own lock serialises it with
    // the GUI thread's font lookups.
    static std::shared_future<void> reading = []() -> std::shared_future<void> {
        try {
            return std::async(std::launch::async, [] { (void)QFontDatabase::families(); }).share();
        } catch (const std::system_error&) {
            return {};  // no thread to spare: the first layout reads them
        }
    }();
    (void)reading;
}

}  // namespace quorvane::ui
