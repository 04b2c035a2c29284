#pragma once
// Asks once, at the first run, whether usage statistics and crash reports may
// be sent, and stores the answer.

#include <QDialog>

class QPushButton;

namespace quorvane {

class Database;

class TelemetryConsentDialog : public QDialog {
    Q_OBJECT
public:
    explicit TelemetryConsentDialog(Database* database, QWidget* parent = nullptr);

    void on_accept();
    void on_decline();

    QPushButton* decline_btn = nullptr;
    QPushButton* accept_btn = nullptr;
    QPushButton* close_btn = nullptr;

private:
    Database* database;
};

}  // namespace quorvane
