#include "core/worker.h"

#include <QThread>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <vector>

#include "core/crash_hook.h"

namespace quorvane {

namespace {

// Every owner with a started thread; touched on the GUI thread only.
std::vector<WorkerThread*>& owners() {
    static std::vector<WorkerThread*> list;
    return list;
}

void forget(WorkerThread* owner) {
    auto& list = owners();
    list.erase(std::remove(list.begin(), list.end(), owner), list.end());
}

}  // namespace

Worker::Worker(QObject* parent) : QObject(parent) {}

void Worker::run() {
    try {
        work();
    } catch (...) {
        const ErrorDescription error = describe_exception(std::current_exception());
        const std::string message = error.message.empty() ? error.kind : error.message;
        try {
            spdlog::error("{} stopped by an error ({}): {}", worker_name(), error.kind, message);
        } catch (...) {
        }
        try {
            on_failure(message);
        } catch (...) {
        }
        emit failed(QString::fromStdString(message));
    }
    emit run_ended();
}

WorkerThread::~WorkerThread() {
    stop();
    forget(this);
}

void WorkerThread::start(Worker* worker, const QString& name) {
    stop();
    worker_.reset(worker);
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(name);
    worker->setParent(nullptr);
    worker->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::started, worker, &Worker::run);
    // Direct: the thread ends as soon as the run is over, whatever the GUI thread does.
    QThread* thread = thread_.get();
    QObject::connect(
        worker, &Worker::run_ended, worker, [thread] { thread->quit(); }, Qt::DirectConnection);
    if (std::find(owners().begin(), owners().end(), this) == owners().end()) owners().push_back(this);
    thread_->start();
}

void WorkerThread::stop() {
    if (worker_) worker_->request_stop();
    if (thread_ && thread_->isRunning()) {
        thread_->quit();
        thread_->wait();
    }
}

bool WorkerThread::is_running() const { return thread_ && thread_->isRunning(); }

void stop_all_worker_threads() {
    // Copied: stopping may not change the list, but a finished owner can go meanwhile.
    const std::vector<WorkerThread*> list = owners();
    for (WorkerThread* owner : list) owner->stop();
}

int running_worker_threads() {
    return static_cast<int>(
        std::count_if(owners().begin(), owners().end(), [](const WorkerThread* owner) { return owner->is_running(); }));
}

}  // namespace quorvane
