#include "core/worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "support/worker_run.h"

namespace quorvane {
namespace {

// An application for the test's length, unless the process already has one.
struct CoreApp {
    int argc = 1;
    char name[10] = "test_core";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    CoreApp() {
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    }
};

class JobWorker : public Worker {
public:
    explicit JobWorker(std::function<void(JobWorker&)> job) : job_(std::move(job)) {}
    std::string failure_seen;
    std::atomic<bool> ended{false};

protected:
    void work() override {
        job_(*this);
        ended = true;
    }
    void on_failure(const std::string& message) override {
        failure_seen = message;
        ended = true;
        throw std::runtime_error("a failing report is swallowed too");
    }

private:
    std::function<void(JobWorker&)> job_;
};

struct Reported {
    QStringList failures;
    int ended = 0;
};

Reported run_job(std::function<void(JobWorker&)> job, std::string* failure_seen = nullptr) {
    CoreApp app;
    JobWorker worker(std::move(job));
    Reported out;
    QObject receiver;
    QObject::connect(&worker, &Worker::failed, &receiver, [&](const QString& m) { out.failures << m; });
    QObject::connect(&worker, &Worker::run_ended, &receiver, [&] { ++out.ended; });
    EXPECT_TRUE(test::run_worker(worker, 10000));
    if (failure_seen) *failure_seen = worker.failure_seen;
    return out;
}

TEST(Worker, NoErrorLeavesTheRunButEachIsReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(JobWorker&)> job;
        QStringList failures;
    } cases[] = {
        {"clean run", [](JobWorker&) {}, {}},
        {"standard error", [](JobWorker&) { throw std::runtime_error("disk gone"); }, {"disk gone"}},
        {"not a standard error", [](JobWorker&) { throw 42; }, {"int"}},
    };
    for (auto& c : cases) {
        std::string seen;
        const Reported out = run_job(c.job, &seen);
        EXPECT_EQ(out.failures, c.failures) << c.name;
        EXPECT_EQ(out.ended, 1) << c.name;
        EXPECT_EQ(seen, c.failures.isEmpty() ? "" : c.failures[0].toStdString()) << c.name;
    }
}

// A job that runs until it is asked to stop, touching `uses` at every step.
JobWorker* endless(std::atomic<int>& uses) {
    return new JobWorker([&uses](JobWorker& self) {
        while (!self.stop_requested()) {
            ++uses;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

TEST(WorkerThread, GoingStopsAndWaitsForTheRun) {
    CoreApp app;
    std::atomic<int> uses{0};
    auto owner = std::make_unique<WorkerThread>();
    owner->start(endless(uses), "EndlessThread");
    EXPECT_EQ(owner->thread()->objectName(), "EndlessThread");
    while (uses == 0) std::this_thread::yield();
    EXPECT_TRUE(owner->is_running());
    owner.reset();
    const int after = uses;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // six of its steps: none must come
    EXPECT_EQ(uses, after) << "the job still ran after its owner went";
}

TEST(WorkerThread, StopAllEndsEveryRunningOwnerAndANewStartReplacesTheOld) {
    CoreApp app;
    std::atomic<int> first{0}, second{0}, third{0};
    WorkerThread a, b;
    a.start(endless(first), "A");
    b.start(endless(second), "B");
    EXPECT_EQ(running_worker_threads(), 2);
    // Restarting stops the earlier run before the new one begins.
    a.start(endless(third), "A");
    const int first_after = first;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // six of its steps: none must come
    EXPECT_EQ(first, first_after);
    stop_all_worker_threads();
    EXPECT_EQ(running_worker_threads(), 0);
    EXPECT_FALSE(a.is_running());
    EXPECT_FALSE(b.is_running());
    // The ended worker stays readable until the next start.
    ASSERT_NE(a.worker(), nullptr);
    EXPECT_TRUE(static_cast<JobWorker*>(a.worker())->ended);
}

}  // namespace
}  // namespace quorvane
