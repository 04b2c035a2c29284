#include "ui/fonts.h"

#include <QFont>

#include <array>
#include <utility>

namespace quorvane::ui {

namespace {

// Noto Sans is the closest in width and x-height to the Windows UI face;
// DejaVu covers what it lacks, the colour emoji font the pictographs.
const std::array<std::pair<const char*, QStringList>, 6>& table() {
    static const std::array<std::pair<const char*, QStringList>, 6> t{{
        {"Segoe UI", {"Noto Sans", "DejaVu Sans", "Noto Color Emoji"}},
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

}  // namespace quorvane::ui
