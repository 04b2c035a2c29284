#pragma once
// Runs a worker on a thread of its own, as its owners do, and returns once its
// run has ended and every signal it sent before has reached this thread.

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "core/worker.h"

namespace quorvane::test {

// False when the run did not end within `timeout_ms`.
inline bool run_worker(Worker& worker, int timeout_ms = 120000) {
    QThread thread;
    worker.moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, &worker, &Worker::run);
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&worker, &Worker::run_ended, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    worker.request_stop();
    thread.quit();
    thread.wait();
    return ended;
}

}  // namespace quorvane::test
