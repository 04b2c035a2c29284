#pragma once
// The one base of every worker that runs a job off the GUI thread: a QObject
// moved to a fresh QThread, whose run never lets an exception out, and the
// owner of that thread, which stops and waits for it before it goes.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <string>

#include <QThread>

namespace quorvane {

class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(QObject* parent = nullptr);

    // Runs the job once on the calling thread. An error that escapes the job
    // is logged and reported through `failed`; `run_ended` follows either way.
    void run();

    // Asks the job to end at its next step; any thread.
    void request_stop() {
        stop_requested_ = true;
        on_stop_requested();
    }
    bool stop_requested() const { return stop_requested_; }

    // Names the worker in the log line of an escaped error.
    virtual std::string worker_name() const { return "Worker"; }

signals:
    void failed(const QString& message);
    void run_ended();

protected:
    virtual void work() = 0;
    // Called after an escaped error has been logged, so a worker can also give
    // it in the shape of its own signals. Errors thrown here are swallowed.
    virtual void on_failure(const std::string& message) { (void)message; }
    // For a service that keeps its own stop flag; runs on the asking thread.
    virtual void on_stop_requested() {}

private:
    std::atomic<bool> stop_requested_{false};
};

// Owns one worker and the thread it runs on. Whoever starts a worker keeps
// one of these as long as the worker may use what it was given: going (or a
// new start) asks the worker to stop, ends its thread and waits for it.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `worker` once on a fresh thread named `name`, taking it over. Any
    // worker started earlier by this owner is stopped first. Connect to the
    // worker's signals before calling this. GUI thread only.
    void start(Worker* worker, const QString& name);
    // Asks the worker to stop, ends the thread and waits for it; keeps the
    // ended worker readable until the next start.
    void stop();

    bool is_running() const;
    Worker* worker() const { return worker_.get(); }
    QThread* thread() const { return thread_.get(); }

private:
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Worker> worker_;
};

// Stops and waits for every worker thread that is still running, whoever
// started it; the main window calls this before its store and client go.
void stop_all_worker_threads();
// How many started worker threads are still running.
int running_worker_threads();

}  // namespace quorvane
