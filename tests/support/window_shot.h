#pragma once
// Shared by the screenshot programs: grab a shown window into a PNG and print
// the window-relative rectangle of a part as "name x y w h".

#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace quorvane::test {

inline void print_rect(const char* name, const QWidget* w, const QWidget* window) {
    const QPoint p = w->mapTo(window, QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, p.x(), p.y(), w->width(), w->height());
}

// Shows the window and lets it settle; false (with a message on stderr) when it never appears.
inline bool show_and_settle(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window never exposed\n");
        return false;
    }
    QTest::qWait(200);
    return true;
}

// False (with a message on stderr) when the grab is empty or cannot be written.
inline bool save_window_grab(QWidget& window, const char* png_path) {
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(png_path), "png")) {
        std::fprintf(stderr, "cannot grab or save the window\n");
        return false;
    }
    return true;
}

}  // namespace quorvane::test
