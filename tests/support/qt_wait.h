#pragma once
// Waits for a condition while the Qt event loop keeps turning.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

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

}  // namespace quorvane::test
