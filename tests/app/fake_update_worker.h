#pragma once
// A stand-in for the update workers: emits a status and a progress, then (once
// let go, unless cancelled) the result it was given.

#include <QThread>

#include <atomic>
#include <memory>

#include "app/update_workers.h"

namespace quorvane::test {

class FakeWorker : public UpdateWorker {
public:
    FakeWorker(bool ok, QVariantMap result, std::shared_ptr<std::atomic<bool>> held, QString status_text = "Working...",
               int percent = 40)
        : ok_(ok),
          result_(std::move(result)),
          held_(std::move(held)),
          status_(std::move(status_text)),
          percent_(percent) {}

protected:
    void work() override {
        emit status(status_);
        emit progress(percent_);
        while (held_ && *held_ && !is_cancelled()) QThread::msleep(5);
        if (is_cancelled()) return;
        emit finished(ok_, result_);
    }
    QString failure_text() const override { return "failed"; }

private:
    bool ok_;
    QVariantMap result_;
    std::shared_ptr<std::atomic<bool>> held_;
    QString status_;
    int percent_;
};

}  // namespace quorvane::test
