#pragma once
// The Ignore list tab: a one-column list of driver names to leave out of
// future scans and a Remove button. Nothing fills the list or acts on Remove
// yet, and the Settings page does not show the tab.

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace quorvane {

class IgnoreDriversSettings : public QWidget {
    Q_OBJECT
public:
    explicit IgnoreDriversSettings(QWidget* parent = nullptr);

    QTableWidget* table = nullptr;
    QPushButton* remove_btn = nullptr;
};

}  // namespace quorvane
