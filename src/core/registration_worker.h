#pragma once
// Enrols this PC with the backend and keeps the machine key id it returns.

#include <QVariant>

#include "core/machine_enrolment.h"
#include "core/worker.h"

namespace quorvane {

class APIClient;

class RegistrationWorker : public Worker {
    Q_OBJECT
public:
    explicit RegistrationWorker(APIClient& client, ReportSection report = process_report_section(),
                                QObject* parent = nullptr);

    std::string worker_name() const override { return "Machine registration"; }

signals:
    // Once per run: (true, the key id as text) once enrolled and stored; (false, null) otherwise.
    void finished(bool success, const QVariant& machine_id);

public:
    // Read by the connection wrapper that closes this thread's store connection.
    APIClient* const api_client;

protected:
    void work() override;

private:
    void run_once();
    bool enrol(std::string& machine_id);

    ReportSection report_;
};

}  // namespace quorvane
