#pragma once
// Shared by the screenshot programs: bring a window to rest, grab it into a PNG
// and print the window-relative rectangle of a part as "name x y w h".

#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "support/qt_wait.h"
#include "ui/busy_overlay.h"
#include "ui/pre_screen.h"

namespace quorvane::test {

// False, with "timed out: <what>" on stderr, when `done` does not hold within `ms`.
inline bool wait_or_say(const std::function<bool()>& done, int ms, const char* what) {
    if (wait_until(done, ms)) return true;
    std::fprintf(stderr, "timed out: %s\n", what);
    return false;
}

// Waits until the window's slides and fades have ended and its layout rests, so
// what is measured or grabbed next is what a user sees once it has settled.
inline bool settle_window(QWidget& window) {
    if (settle(window, 30000)) return true;
    std::fprintf(stderr, "the window never came to rest\n");
    return false;
}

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
    return settle_window(window);
}

// Stops what moves on its own below `window` at its first frame, so a grab shows
// the same picture in every run: the animated pictures, the start buttons'
// ripple, the pulses and spinners, the busy text's dots.
inline void hold_still(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (QMovie* movie = label->movie()) {
            movie->stop();
            movie->jumpToFrame(0);
        }
    }
    for (PulseFrameScanButton* button : window.findChildren<PulseFrameScanButton*>()) {
        button->timer->stop();
        button->progress = 0;
        button->gradient_shift = 0;
    }
    // The endless pulses and spinners; the slides and fades (property animations) have ended at rest.
    for (QVariantAnimation* motion : window.findChildren<QVariantAnimation*>()) {
        if (qobject_cast<QPropertyAnimation*>(motion) || motion->state() != QAbstractAnimation::Running) continue;
        motion->pause();
        motion->setCurrentTime(0);
    }
    // The busy text's dots count on from the last time it showed: back to one.
    for (BusyOverlay* overlay : window.findChildren<BusyOverlay*>()) {
        if (!overlay->isVisible()) continue;
        for (QTimer* dots : overlay->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
            dots->stop();
            for (int tick = 0; tick < 3 && overlay->dot_count() != 1; ++tick)
                QMetaObject::invokeMethod(dots, "timeout");
        }
    }
}

// What the display shows of the window, held still.
inline QImage grab_window(QWidget& window) {
    hold_still(window);
    window.repaint();  // painted and sent to the display before it is read back
    return window.screen()->grabWindow(window.winId()).toImage();
}

// False (with a message on stderr) when the grab is empty or cannot be written.
inline bool save_window_grab(QWidget& window, const char* png_path) {
    const QImage shot = grab_window(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(png_path), "png")) {
        std::fprintf(stderr, "cannot grab or save the window\n");
        return false;
    }
    return true;
}

}  // namespace quorvane::test
