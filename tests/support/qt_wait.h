#pragma once
// Waits for a condition while the Qt event loop keeps turning, and for a widget
// tree to come to rest.

#include <QApplication>
#include <QElapsedTimer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace quorvane::test {

inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the event loop until two whole turns in a row move, resize, show or hide
// no widget below `root`: every layout request that a show, a resize or a new text
// posted has been handled. False when it never comes to rest.
inline bool settle_layout(const QWidget& root, int max_turns = 200) {
    const auto geometry = [&root] {
        std::vector<std::pair<QRect, bool>> all{{root.geometry(), root.isVisible()}};
        for (const QWidget* w : root.findChildren<QWidget*>()) all.emplace_back(w->geometry(), w->isVisible());
        return all;
    };
    auto before = geometry();
    for (int turn = 0, still = 0; turn < max_turns; ++turn) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        auto now = geometry();
        still = now == before ? still + 1 : 0;
        if (still == 2) return true;
        before = std::move(now);
    }
    return false;
}

// True when no slide or fade below `root` runs. Those are property animations;
// the plain value animations drive endless pulses and spinners and do not count.
inline bool animations_done(const QObject& root) {
    for (const QPropertyAnimation* a : root.findChildren<QPropertyAnimation*>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() >= 0) return false;
    return true;
}

// Waits for the slides and fades below `root` to end, then for its layout to rest.
inline bool settle(const QWidget& root, int timeout_ms = 10000) {
    return wait_until([&root] { return animations_done(root); }, timeout_ms) && settle_layout(root);
}

}  // namespace quorvane::test
