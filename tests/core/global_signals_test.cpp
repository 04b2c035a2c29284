#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <thread>

#include "core/global_signals.h"
#include "support/core_app.h"

using namespace quorvane;

// A worker thread's show_error reaches a GUI-thread receiver queued, on the GUI thread.
TEST(GlobalSignals, ErrorFromWorkerArrivesOnTheReceiversThread) {
    QCoreApplication& app = test::core_app();

    QObject receiver;
    QThread* seen_on = nullptr;
    QVariantMap seen;
    QObject::connect(&global_signals(), &GlobalSignals::show_error, &receiver, [&](const QVariantMap& error) {
        seen_on = QThread::currentThread();
        seen = error;
    });

    std::thread worker([] { global_signals().show_error({{"title", "Driver Scan Error"}, {"message", "boom"}}); });
    worker.join();
    EXPECT_EQ(seen_on, nullptr) << "delivered before the event loop ran";
    QCoreApplication::processEvents();

    EXPECT_EQ(seen_on, app.thread());
    EXPECT_EQ(seen.value("title").toString(), "Driver Scan Error");
    EXPECT_EQ(seen.value("message").toString(), "boom");
}
