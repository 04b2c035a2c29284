#pragma once
// The results list of one stored scan: a header card that sums it up with
// Scan Again and Update All, then the outdated rows and the up-to-date rows.
// Built once, in the constructor, from the store. A scan may list thousands
// of drivers, so a row's widget is made only when the row scrolls into view
// (or is asked for); the selection of the outdated rows is kept here, for
// rows with and without a widget alike. What the user asks for (a new scan,
// an update) leaves it as a signal.

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QCheckBox;
class QFrame;
class QPushButton;
class QScrollArea;

namespace quorvane {

class Database;
class DriverItem;

class OutdatedDriversView : public QWidget {
    Q_OBJECT
public:
    // A store failure reaches the caller.
    OutdatedDriversView(Database* database, std::optional<std::int64_t> scan_id, QWidget* parent = nullptr);

    Database* database;
    std::optional<std::int64_t> scan_id;
    // WHQL flags of the stored updates, by upper-cased device id and, for a
    // record without one, by device name.
    QHash<QString, bool> whql_by_device_id;
    QHash<QString, bool> whql_map;
    QPointer<QCheckBox> select_all_cb;

    // Rows in list order: the outdated ones, then the up-to-date ones.
    int row_count() const { return static_cast<int>(rows_.size()); }
    // The widget of row `index`, made now when it has none yet.
    DriverItem* row(int index);
    // Every row's widget, made now where missing: for walking a short list whole.
    std::vector<DriverItem*> rows();
    // Whether outdated row `index` is ticked; false for an up-to-date row.
    bool is_checked(int index) const;
    QPushButton* rescan_button() const { return rescan_button_; }
    QPushButton* update_all_button() const { return update_all_button_; }

signals:
    void rescan_requested();
    // Update All, the notice still to be asked.
    void update_all_clicked();
    // A row's Update button, the notice still to be asked.
    void update_clicked(const nlohmann::json& driver_row);
    // A row's card asked for its update, its notice accepted.
    void update_requested(const nlohmann::json& driver_row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        nlohmann::json data;
        bool outdated = false;
        bool whql = false;
        bool checked = false;
        DriverItem* widget = nullptr;
    };
    friend class RowSection;

    void _build_ui();
    QFrame* _create_header(int outdated_count);
    QFrame* _create_outdated_section_header(int outdated_count);
    QFrame* _create_updated_header(int updated_count);
    DriverItem* _create_driver_item(int index);
    bool whql_of(const nlohmann::json& drv) const;

    // Makes the widgets of the rows that the scroll area shows.
    void show_rows_in_view();
    // Before the focus moves on from row `index`: the row it moves to gets its widget.
    void reach_neighbour(int index, bool next);
    void on_row_box(int index, bool ticked);
    void on_select_all(bool ticked);
    // The section holder of row `index` and the row's place in it.
    QWidget* holder_of(int index, int& place) const;

    std::vector<Row> rows_;
    int outdated_count_ = 0;
    QWidget* outdated_holder_ = nullptr;
    QWidget* current_holder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* rescan_button_ = nullptr;
    QPushButton* update_all_button_ = nullptr;
};

}  // namespace quorvane
