#pragma once
// The two in-window driver cards: a child of the main window laid over its
// whole rectangle, dimming it, with a fixed-size card in the middle. They are
// modal by covering: clicks on the dimmed area go nowhere, keyboard focus and
// Tab stay inside the card, and only the card's own buttons close it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

class QLabel;
class QPushButton;

namespace quorvane {

// Text of a record's entry for a label: an absent entry gives `fallback`, a
// null one empty text; line breaks and other control characters become blanks.
QString card_text(const nlohmann::json& record, const char* key, const QString& fallback);
// The driver's name: a non-empty `device_name`, else `name`, else "Unknown Driver".
QString card_driver_name(const nlohmann::json& record);

class DriverCardBase : public QWidget {
    Q_OBJECT
public:
    // Hides overlay and card together; a closed card is never shown again.
    void close_modal();

    QWidget* card = nullptr;
    QPushButton* close_button() const { return close_btn_; }

protected:
    DriverCardBase(QWidget* parent, const nlohmann::json* driver_data);
    // Creates the fixed-size card, centred once in the overlay, with its shadow.
    QWidget* make_card(int width, int height);
    // The header's icon, "✕" and their spacing; `title` goes between them.
    QWidget* make_header(int height, int right_margin, QWidget* title, const QString& style);
    // Shows the overlay and moves the keyboard focus to `first`.
    void open(QWidget* first);

    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    nlohmann::json driver_data;

private:
    QPushButton* close_btn_ = nullptr;
};

class DriverInfoModal : public DriverCardBase {
    Q_OBJECT
public:
    explicit DriverInfoModal(QWidget* parent, const nlohmann::json* driver_data = nullptr);

    void build_modal_card();
    void _on_quick_update_clicked();

    QLabel* name_label = nullptr;
    QLabel* subtitle_label = nullptr;
    // The table's value cells: installed, latest, driver date, update date, publisher.
    QLabel* value_labels[5] = {};
    QLabel* status_label = nullptr;
    QPushButton* quick_update_btn = nullptr;

signals:
    // Quick Update, once the notice is accepted; the card closes after it.
    void update_requested(const nlohmann::json& driver_row);
};

class DriverUpToDateModal : public DriverCardBase {
    Q_OBJECT
public:
    explicit DriverUpToDateModal(QWidget* parent, const nlohmann::json* driver_data = nullptr);

    void build_modal_card();

    QLabel* category_label = nullptr;
    QLabel* name_label = nullptr;
    // The table's value cells: version, release date, publisher.
    QLabel* value_labels[3] = {};
    QPushButton* done_btn = nullptr;
};

}  // namespace quorvane
