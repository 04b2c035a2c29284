#pragma once
// The results list of one stored scan: a header card that sums it up with
// Scan Again and Update All, then the outdated rows and the up-to-date rows.
// Built once, in the constructor, from the store. It keeps its own selection;
// what the user asks for (a new scan, an update) leaves it as a signal.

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
class QVBoxLayout;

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
    std::vector<QPointer<QCheckBox>> outdated_checkboxes;

    const std::vector<DriverItem*>& rows() const { return rows_; }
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

private:
    void _toggle_select_all(int state);
    void _update_select_all_state();
    void _build_ui();
    QFrame* _create_header(int outdated_count);
    QFrame* _create_outdated_section_header(int outdated_count);
    QFrame* _create_updated_header(int updated_count);
    DriverItem* _create_driver_item(const nlohmann::json& drv, bool outdated, QWidget* holder);
    bool whql_of(const nlohmann::json& drv) const;

    std::vector<DriverItem*> rows_;
    QPushButton* rescan_button_ = nullptr;
    QPushButton* update_all_button_ = nullptr;
};

}  // namespace quorvane
