#pragma once
// Start-up probe: is the backend reachable, and if so, how far is its clock.

#include <QObject>

namespace quorvane {

class APIClient;

class StartupCheckWorker : public QObject {
    Q_OBJECT
public:
    explicit StartupCheckWorker(APIClient& client, QObject* parent = nullptr);

public slots:
    void run();

signals:
    // Once per run: the health address answered below 400.
    void finished(bool reachable);

private:
    APIClient& client_;
};

}  // namespace quorvane
