#pragma once
// The status line at the foot of the page area: a help link in the middle
// and one coloured status message on the right.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvane {

class BottomRibbon : public QWidget {
    Q_OBJECT
public:
    explicit BottomRibbon(QWidget* parent = nullptr);

    // Shows `text` as it is; `state` ("normal", "success", "error") picks the
    // theme's colour, re-evaluated at once.
    void set_status(const QString& text, const QString& state = QStringLiteral("normal"));

    QLabel* status_title() const { return status_title_; }
    QLabel* status_value() const { return status_value_; }
    QPushButton* help_button() const { return help_button_; }

private:
    QLabel* status_title_ = nullptr;
    QLabel* status_value_ = nullptr;
    QPushButton* help_button_ = nullptr;
};

}  // namespace quorvane
