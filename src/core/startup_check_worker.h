#pragma once
// Start-up probe: is the backend reachable, and if so, how far is its clock.

#include "core/worker.h"

namespace quorvane {

class APIClient;

class StartupCheckWorker : public Worker {
    Q_OBJECT
public:
    explicit StartupCheckWorker(APIClient& client, QObject* parent = nullptr);

    std::string worker_name() const override { return "Start-up check"; }

signals:
    // Once per run: the health address answered below 400.
    void finished(bool reachable);

protected:
    void work() override;
    // An error that ended the probe counts as an unreachable backend.
    void on_failure(const std::string&) override { emit finished(false); }

private:
    APIClient& client_;
};

}  // namespace quorvane
