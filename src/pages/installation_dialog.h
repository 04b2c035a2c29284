#pragma once
// The modal notice in front of every driver update started from the scan
// results: five fixed warnings, accept or decline. It only returns the answer.

#include <QDialog>

class QPushButton;

namespace quorvane {

class InstallNoticeDialog : public QDialog {
    Q_OBJECT
public:
    explicit InstallNoticeDialog(QWidget* parent = nullptr);

    void on_accept();
    void on_decline();

    QPushButton* accept_btn = nullptr;
    QPushButton* decline_btn = nullptr;
    QPushButton* close_btn = nullptr;
};

// Runs a new notice modally over `parent`; true only when it was accepted.
bool run_install_notice(QWidget* parent);

}  // namespace quorvane
