#pragma once
// One row of the scan results list, and the two badges it paints: the row
// shows a driver's category-and-status icon, name and versions; a press opens
// the driver's details through a replaceable opener. What the user asks for
// leaves the row as a signal.

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include <nlohmann/json.hpp>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvane {

class WHQLBadge : public QWidget {
    Q_OBJECT
public:
    explicit WHQLBadge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class UptodateBadge : public QWidget {
    Q_OBJECT
public:
    explicit UptodateBadge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DriverItem : public QFrame {
    Q_OBJECT
public:
    // What a row press leads to: the detail card of the driver (`card`); and
    // the installation notice, run modally (its answer), that the results'
    // page and the card ask before an update. Both may run a nested event
    // loop; the row may be gone when they return. An unset one is the
    // program's own card or notice.
    struct DetailOpener {
        std::function<QWidget*(QWidget* window, const nlohmann::json& driver_data, bool is_outdated)> card;
        std::function<bool(QWidget* window)> install_notice;
    };
    static void set_detail_opener(DetailOpener opener);
    static const DetailOpener& detail_opener();

    // `own_style` false: the row's sheet is set once on the widget that holds
    // the rows (and nothing else), as the results list does for thousands of rows.
    DriverItem(nlohmann::json driver_data, bool is_outdated = true, bool is_whql = false, QWidget* parent = nullptr,
               bool own_style = true);

    static QString get_display_name(const QString& name, int max_length = 100);
    void open_details(bool button_click = false);

    const nlohmann::json driver_data;
    const bool is_outdated;
    QCheckBox* checkbox = nullptr;
    QPointer<QWidget> popup;

    QLabel* name_label() const { return name_label_; }
    QLabel* version_label() const { return version_label_; }
    QLabel* version_value() const { return version_value_; }
    QLabel* icon_label() const { return icon_label_; }
    QPushButton* update_button() const { return update_button_; }
    WHQLBadge* whql_badge() const { return whql_badge_; }
    UptodateBadge* uptodate_badge() const { return uptodate_badge_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

signals:
    // The Update button: the notice is still to be asked.
    void update_clicked(const nlohmann::json& driver_row);
    // The card's Quick Update, its notice accepted.
    void update_requested(const nlohmann::json& driver_row);

private:
    QLabel* name_label_ = nullptr;
    QLabel* version_label_ = nullptr;
    QLabel* version_value_ = nullptr;
    QLabel* icon_label_ = nullptr;
    QPushButton* update_button_ = nullptr;
    WHQLBadge* whql_badge_ = nullptr;
    UptodateBadge* uptodate_badge_ = nullptr;
};

}  // namespace quorvane
